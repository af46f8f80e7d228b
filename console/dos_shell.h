// The sysop's DOS shell, and putting a saved screen back on both sides.
#pragma once

#include "console/console_state.h"

namespace console {

// Where the cursor of a waiting prompt stood, and its colors.
struct PromptPlace {
  int column, row;
  int foreground, background;
};
PromptPlace RememberPrompt();
// Puts a saved screen back on both sides (all but columns 79 and 80 of row
// 23) and returns to the prompt's place and colors.
void ReturnToPrompt(const ScreenImage& image, const PromptPlace& prompt);

// Runs the command interpreter, then puts the screen back on both sides.
void DosShell();

// Sends rows 1 to 23 of a saved screen to both sides (1838 cells: row 23
// stops at column 78), with a colour change wherever the attribute changes.
void ResendScreen(const ScreenImage& image);

}  // namespace console
