/*
 * Turns a PC text attribute into one escape sequence; the leading 0 switches off blink and bright
 * left from before, and 0x8F gives ESC[0;5;1;37;40m.
 */
#include "term/ansi_color.h"

#include "platform/pc/pc_colors.h"

namespace term {

std::string AnsiColorCode(std::uint8_t attribute) {
  std::string code = "\x1B[0";
  if (attribute & 0x80) code += ";5";
  if (attribute & 0x08) code += ";1";
  code += ";3";
  code += static_cast<char>('0' + platform::kPcColorAnsiSwap[attribute & 7]);
  code += ";4";
  code += static_cast<char>('0' + platform::kPcColorAnsiSwap[(attribute >> 4) & 7]);
  code += 'm';
  return code;
}

}  // namespace term
