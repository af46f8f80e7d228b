// The handler of an exception nobody caught names it and what it says, then
// aborts the program.
#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <stdexcept>

namespace {

TEST(UncaughtExceptionDeathTest, NamesTheExceptionThenAborts) {
  EXPECT_EXIT(
      {
        try {
          throw std::runtime_error("the rules were broken");
        } catch (...) {
          std::terminate();
        }
      },
      testing::KilledBySignal(SIGABRT),
      "^terminate called after throwing an instance of 'St13runtime_error'\n"
      "  what\\(\\):  the rules were broken\n");
  EXPECT_EXIT(std::terminate(), testing::KilledBySignal(SIGABRT),
              "^terminate called without an active exception\n");
}

}  // namespace
