// The PC's eight colours (blue in bit 0, red in bit 2) and the ANSI colour
// digits (red in bit 0, blue in bit 2). Swapping the two bits is its own
// inverse, so one table turns either into the other.
#pragma once

namespace platform {

inline constexpr int kPcColorAnsiSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace platform
