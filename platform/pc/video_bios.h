// The video BIOS calls the door makes: read and set the cursor shape
// (interrupt 10h, functions 03h and 01h). The shape is start line in the high
// byte, end line in the low byte; bit 13 set means no cursor.
#pragma once

#include <cstdint>

namespace platform {

std::uint16_t BiosReadCursorShape();
void BiosSetCursorShape(std::uint16_t shape);

// The CGA mode-control value the BIOS keeps at 0040:0065.
std::uint8_t BiosModeControlCopy();

}  // namespace platform
