// Copies of rectangles between the text memory and a buffer, cell by cell
// (character, then attribute), without going through the console.
#pragma once

#include <cstdint>

#include "platform/pc/screen_memory.h"

namespace platform {

// Columns x1..x2 and rows y1..y2 (screen coordinates from 1), the rows one
// after another in the buffer. The caller keeps the rectangle on the screen
// and the buffer large enough.
void SaveScreenRect(int x1, int y1, int x2, int y2, std::uint8_t* buffer);
void RestoreScreenRect(int x1, int y1, int x2, int y2, const std::uint8_t* buffer);

}  // namespace platform
