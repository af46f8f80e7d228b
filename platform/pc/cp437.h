// Code page 437, the PC's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph the PC screen shows for a byte (control codes as their PC glyphs,
// NUL as a blank).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is this code point; '?' when code page 437 has none.
// ASCII control codes map to themselves, so keys like Enter survive.
std::uint8_t UnicodeToCp437(char32_t code_point);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

// The UTF-8 text of code page 437 bytes, every byte as its glyph.
std::string Cp437ToUtf8(std::string_view bytes);

// Decodes UTF-8 one byte at a time. Nothing is lost: a malformed or cut
// sequence gives U+FFFD, and a byte that shows a sequence broken is then
// decoded on its own.
class Utf8Decoder {
 public:
  struct Decoded {
    char32_t code_points[2] = {};
    int count = 0;
    void Add(char32_t c) { code_points[count++] = c; }
    const char32_t* begin() const { return code_points; }
    const char32_t* end() const { return code_points + count; }
  };
  // The code points this byte completes: none, one, or a U+FFFD for the
  // sequence it broke and then its own.
  Decoded Feed(std::uint8_t byte);

 private:
  char32_t code_point_ = 0;
  int remaining_ = 0;
  int length_ = 0;  // continuation bytes of the sequence under way
};

}  // namespace platform
