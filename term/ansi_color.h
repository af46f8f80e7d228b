#pragma once

#include <cstdint>
#include <string>

namespace term {

// The select-graphic-rendition sequence for an attribute: always a reset,
// blink and bright when set, and both colors.
std::string AnsiColorCode(std::uint8_t attribute);

}  // namespace term
