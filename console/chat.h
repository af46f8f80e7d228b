// Chat between the sysop and the caller: split-screen on an ANSI terminal,
// one running text on a plain one. Only the sysop's ESC ends it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/dos_shell.h"

namespace console {

extern bool InChat;
// The whole local screen as it was when chat began.
extern ScreenImage ChatScreen;
// Four screen rows: the word wrap uses the first, the scroll all four.
extern std::array<std::uint8_t, 640> ChatRowBuffer;

inline constexpr int kSysopColor = 15;
inline constexpr int kCallerColor = 11;

// Runs chat until the sysop presses ESC, then puts the screen back.
void ChatMode();
// Back to the state at program load (for tests).
void ResetChat();

// Scrolls a side's area (by its color): its last four rows move to its top.
void ChatScroll(int side_color);
// Erases the row's last word from the screen; Carry is what goes at the
// start of the next row.
void WordWrap(const std::string& row_text, std::uint8_t c, std::string& carry);
// Writes c in line mode, moving the last word to the next line at column 80.
void LineWrap(std::uint8_t c);

}  // namespace console
