#pragma once

#include <cstdint>
#include <string>

namespace term {

// The select-graphic-rendition sequence for an attribute: always a reset,
// blink and bright when set, and both colors.
std::string AnsiColorCode(std::uint8_t attribute);
// The same sequence at the end of text.
void AppendAnsiColorCode(std::string& text, std::uint8_t attribute);

}  // namespace term
