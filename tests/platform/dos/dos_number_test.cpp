/*
 * Checks the strict number parser, which reports failure as an empty optional, and the
 * blank-skipping variant, which reports it through a flag.
 */
#include "platform/dos/dos_number.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
  const char* text;
  std::optional<std::int32_t> value;
};

// Hexadecimal may fill all 32 bits and is then read as signed, so $FFFFFFFF is -1 while $100000000
// is too wide. Decimal must fit the signed range, so 2147483648 is rejected.
TEST(DosNumberTest, ParsesTheDosSyntaxAndRejectsEverythingElse) {
  const NumberCase cases[] = {
      {"0", 0},
      {"19200", 19200},
      {"+5", 5},
      {"-1", -1},
      {"$4B00", 19200},
      {"$4b00", 19200},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"19200abc", std::nullopt},
      {"19,200", std::nullopt},
      {"0x10", std::nullopt},
      {"--1", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(platform::ParseDosNumber(c.text), c.value) << "text: '" << c.text << "'";
  }
}

TEST(DosNumberTest, StringToIntegerSkipsLeadingBlanksOnly) {
  bool ok = false;
  EXPECT_EQ(platform::StringToInteger("   15", &ok), 15);
  EXPECT_TRUE(ok);
  // A failed conversion returns 0, so only the flag tells it from a real zero.
  EXPECT_EQ(platform::StringToInteger("15 ", &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(platform::StringToInteger("", &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(platform::StringToInteger("/L", &ok), 0);
  EXPECT_FALSE(ok);
}

}  // namespace
