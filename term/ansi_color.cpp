/*
 * Builds colour sequences through AppendSgr; the returning form appends to an empty string, so
 * both yield identical bytes.
 */
#include "term/ansi_color.h"

#include "platform/pc/pc_colors.h"

namespace term {

void AppendAnsiColorCode(std::string& text, std::uint8_t attribute) {
  platform::AppendSgr(text, attribute);
}

std::string AnsiColorCode(std::uint8_t attribute) {
  std::string code;
  AppendAnsiColorCode(code, attribute);
  return code;
}

}  // namespace term
