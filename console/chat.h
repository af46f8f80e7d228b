// Chat between the sysop and the caller: split-screen on an ANSI terminal,
// one running text on a plain one. Only the sysop's ESC ends it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console_state.h"

namespace console {

// Runs chat until the sysop presses ESC, then puts the screen back.
void ChatMode();

// Scrolls a side's area (by its color): its last four rows move to its top.
void ChatScroll(int side_color);
// Erases the row's last word from the screen; Carry is what goes at the
// start of the next row.
void WordWrap(const std::string& row_text, std::uint8_t c, std::string& carry);
// Writes c in line mode, moving the last word to the next line at column 80.
void LineWrap(std::uint8_t c);

}  // namespace console
