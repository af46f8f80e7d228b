// The PC's eight colours (blue in bit 0, red in bit 2) and the ANSI colour
// digits (red in bit 0, blue in bit 2). Swapping the two bits is its own
// inverse, so one table turns either into the other. And the sequence
// that shows a PC attribute on an ANSI terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kPcColorAnsiSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The select-graphic-rendition sequence for an attribute, at the end of
// text: always a reset, blink and bright when set, and both colours
// ("ESC[0;5;1;31;44m").
inline void AppendSgr(std::string& text, std::uint8_t attribute) {
  char code[16] = {'\x1B', '[', '0'};
  std::size_t length = 3;
  auto add = [&](char a, char b) {
    code[length++] = a;
    code[length++] = b;
  };
  if (attribute & 0x80) add(';', '5');
  if (attribute & 0x08) add(';', '1');
  add(';', '3');
  code[length++] = static_cast<char>('0' + kPcColorAnsiSwap[attribute & 7]);
  add(';', '4');
  code[length++] = static_cast<char>('0' + kPcColorAnsiSwap[(attribute >> 4) & 7]);
  code[length++] = 'm';
  text.append(code, length);
}

}  // namespace platform
