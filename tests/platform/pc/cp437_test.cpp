/*
 * Checks the code page 437 tables in both directions, and the decoder that turns a terminal's
 * UTF-8 bytes into code points. The decoder takes one byte per call and keeps an unfinished
 * sequence between calls.
 */
#include "platform/pc/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437Test, EveryByteHasAGlyphThatMapsBack) {
  for (int byte = 1; byte < 256; ++byte) {
    char32_t glyph = platform::Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    // The glyphs of control codes are not mapped back here; a real carriage return maps to itself,
    // as the next test shows.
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
  EXPECT_EQ(platform::UnicodeToCp437(U'\u4E00'), '?');
}

}  // namespace

// What a caller's UTF-8 terminal sends: each broken or cut sequence gives
// one U+FFFD and the byte that broke it still counts.
TEST(Utf8DecoderTest, LosesNothingAndMarksEveryBrokenSequence) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string code_points;
  };
  // Overlong forms and surrogates give one mark for the whole sequence, so C1 87 E0 80 8D makes
  // two. FF and FE cannot belong to a sequence and give one mark each.
  const Case cases[] = {
      {"whole sequences", "\xC3\xA9\r\xE2\x96\x88", U"\u00E9\r\u2588"},
      {"cut by ASCII", "\xC3\x41\x0D",
       U"\uFFFD"
       U"A\r"},
      {"cut by a lead byte", "\xC3\xC3\xA9", U"\uFFFD\u00E9"},
      {"three-byte cut short", "\xE2\x94Y",
       U"\uFFFD"
       U"Y"},
      {"stray continuation", "\x80x",
       U"\uFFFD"
       U"x"},
      {"bytes never in UTF-8", "\xFF\xFE", U"\uFFFD\uFFFD"},
      {"overlong forms are no characters", "\xC1\x87\xE0\x80\x8D", U"\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each case, so that no cut sequence carries over.
    platform::Utf8Decoder decoder;
    std::u32string got;
    for (char byte : c.bytes) {
      // One byte may give no code point or several: after C3, the byte 41h gives U+FFFD for the
      // cut sequence and then its own A.
      for (char32_t code_point : decoder.Feed(static_cast<std::uint8_t>(byte))) got += code_point;
    }
    EXPECT_EQ(got, c.code_points);
  }
}
