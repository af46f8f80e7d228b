#include "term/ansi_color.h"

#include "platform/pc/pc_colors.h"

namespace term {

void AppendAnsiColorCode(std::string& text, std::uint8_t attribute) {
  char code[16] = {'\x1B', '[', '0'};
  std::size_t length = 3;
  auto add = [&](char a, char b) {
    code[length++] = a;
    code[length++] = b;
  };
  if (attribute & 0x80) add(';', '5');
  if (attribute & 0x08) add(';', '1');
  add(';', '3');
  code[length++] = static_cast<char>('0' + platform::kPcColorAnsiSwap[attribute & 7]);
  add(';', '4');
  code[length++] = static_cast<char>('0' + platform::kPcColorAnsiSwap[(attribute >> 4) & 7]);
  code[length++] = 'm';
  text.append(code, length);
}

std::string AnsiColorCode(std::uint8_t attribute) {
  std::string code;
  AppendAnsiColorCode(code, attribute);
  return code;
}

}  // namespace term
