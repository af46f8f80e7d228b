// The sysop's DOS shell, and putting a saved screen back on both sides.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen_memory.h"

namespace console {

using ScreenImage = std::array<std::uint8_t, platform::kScreenBytes>;

extern ScreenImage ShellScreen;

// Runs the command interpreter, then puts the screen back on both sides.
void DosShell();

// Sends rows 1 to 23 of a saved screen to both sides (1838 cells: row 23
// stops at column 78), with a colour change wherever the attribute changes.
void ResendScreen(const ScreenImage& image);

}  // namespace console
