/*
 * Checks that RunProgram turns EndProgram into its return value, runs an installed exit step once
 * and unwinds the stack on the way out.
 */
#include "platform/dos/program_end.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramEndTest, ExitStepRunsOnceAndKeepsTheCode) {
  int runs = 0;
  int code = platform::RunProgram([&] {
    platform::InstallExitStep([&] {
      ++runs;
      platform::EndProgram(7);  // an end inside the exit step changes nothing
    });
    platform::EndProgram(101);
  });
  EXPECT_EQ(code, 101);
  EXPECT_EQ(runs, 1);

  // A body that simply returns gives code 0 and still runs its step, so runs goes from 1 to 2.
  code = platform::RunProgram([&] { platform::InstallExitStep([&] { ++runs; }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(runs, 2);

  // The step belongs to one run only.
  EXPECT_EQ(platform::RunProgram([] {}), 0);
  EXPECT_EQ(runs, 2);
}

TEST(ProgramEndTest, DestructorsRunOnTheWayUp) {
  struct Guard {
    bool* closed;
    ~Guard() { *closed = true; }
  };
  bool closed = false;
  EXPECT_EQ(platform::RunProgram([&] {
              Guard guard{&closed};
              platform::EndProgram(0);
            }),
            0);
  EXPECT_TRUE(closed);
}

}  // namespace
