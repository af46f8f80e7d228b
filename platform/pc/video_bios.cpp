#include "platform/pc/video_bios.h"

#include "platform/pc/video_adapter.h"

namespace platform {

std::uint16_t BiosReadCursorShape() {
  return TheVideoAdapter().cursor_shape;
}

void BiosSetCursorShape(std::uint16_t shape) {
  TheVideoAdapter().cursor_shape = shape;
}

// 80 x 25 colour text, video on, blink on.
std::uint8_t BiosModeControlCopy() {
  return 0x29;
}

}  // namespace platform
