// The PC's video adapter as the programs see it: the text memory, the
// cursor shape the BIOS keeps, the mode it was in at start-up and whether
// copies must wait for the retrace (a CGA's snow). The DOS console draws on
// it; the display mirrors it.
#pragma once

#include <cstdint>

#include "platform/pc/screen_memory.h"

namespace platform {

inline constexpr std::uint16_t kDefaultCursorShape = 0x0607;
inline constexpr std::uint16_t kHiddenCursorBit = 0x2000;

struct VideoAdapter {
  ScreenMemory memory;
  // Start line in the high byte, end line in the low byte; bit 13 hides it.
  std::uint16_t cursor_shape = kDefaultCursorShape;
  int startup_mode = 3;  // 7 is monochrome
  bool snow_check = false;
};

// The machine's one adapter.
VideoAdapter& TheVideoAdapter();

}  // namespace platform
