// Everything the door shows goes to the local screen through the local ANSI
// emulator and, in a remote session, unchanged to the caller.
#pragma once

#include <string_view>

namespace term {

// The ANSI clear the caller gets: erase the screen, then home the cursor.
inline constexpr std::string_view kAnsiClearScreen = "\x1B[2J\x1B[H";

void DoorWrite(std::string_view text);
// The text, then CR LF in light grey on black, then the colour in force
// after the text again.
void DoorWriteLn(std::string_view text);
// Does nothing at all without ANSI graphics.
void DoorColor(int foreground, int background);
// Clears both screens and redraws the status bar.
void DoorClearScreen();
// Does nothing without ANSI graphics.
void DoorGotoXY(int column, int row);

int CurrentForeground();  // 0 to 15
int CurrentBackground();  // 0 to 15; 8 and above: blink

}  // namespace term
