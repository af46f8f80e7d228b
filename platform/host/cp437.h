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

// Decodes UTF-8 one byte at a time; a malformed sequence gives U+FFFD.
class Utf8Decoder {
 public:
  // The code point that this byte completes, if any.
  std::optional<char32_t> Feed(std::uint8_t byte);

 private:
  char32_t code_point_ = 0;
  int remaining_ = 0;
};

}  // namespace platform
