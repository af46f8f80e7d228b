#include "platform/pc/video_bios.h"

#include "platform/dos/console.h"

namespace platform {

std::uint16_t BiosReadCursorShape() {
  return TheConsole().CursorShape();
}

void BiosSetCursorShape(std::uint16_t shape) {
  TheConsole().SetCursorShape(shape);
}

// 80 x 25 colour text, video on, blink on.
std::uint8_t BiosModeControlCopy() {
  return 0x29;
}

}  // namespace platform
