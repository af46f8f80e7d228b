#pragma once

#include <cstdint>
#include <string>

namespace term {

// PC colour number (0 to 7) to the ANSI colour digit, and back.
inline constexpr int kAnsiDigitOfPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
inline constexpr int kPcColorOfAnsiDigit[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The select-graphic-rendition sequence for an attribute: always a reset,
// blink and bright when set, and both colors.
std::string AnsiColorCode(std::uint8_t attribute);

}  // namespace term
