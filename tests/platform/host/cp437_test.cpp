/*
 * Checks the mapping between code page 437 and Unicode, over the bytes 1 to 255 and on a few known
 * glyphs.
 */
#include "platform/host/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437Test, EveryByteHasAGlyphThatMapsBack) {
  for (int byte = 1; byte < 256; ++byte) {
    char32_t glyph = platform::Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    // Control codes are left out of the round trip; only their glyph is checked.
    if (byte < 0x20 || byte == 0x7F) {
      EXPECT_GE(glyph, 0x80u) << byte;  // control codes show as PC glyphs
    } else {
      EXPECT_EQ(platform::UnicodeToCp437(glyph), byte) << byte;
    }
  }
}

TEST(Cp437Test, KnownGlyphs) {
  EXPECT_EQ(platform::Cp437ToUtf8("\xFE"), "\u25A0");
  EXPECT_EQ(platform::Cp437ToUtf8("\xC9\xCD\xBB\xBA\xC8\xBC"),
            "\u2554\u2550\u2557\u2551\u255A\u255D");
  EXPECT_EQ(platform::Cp437ToUtf8("\x1B"), "\u2190");
  EXPECT_EQ(platform::UnicodeToCp437(U'\u2554'), 0xC9);
  EXPECT_EQ(platform::UnicodeToCp437(U'\r'), '\r');
  // A character the code page does not have becomes a question mark.
  EXPECT_EQ(platform::UnicodeToCp437(U'\u4E00'), '?');
}

}  // namespace
