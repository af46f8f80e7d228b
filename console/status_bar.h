// The sysop's two-line status bar on rows 24 and 25: the caller's
// particulars, or the list of hot keys. The caller never sees it.
#pragma once

#include <cstdint>

namespace console {

extern bool HelpMode;
// The cursor shape read from the BIOS at the first hide or restore; -1
// until then.
extern std::int32_t SavedCursorShape;

void DrawStatusBar(bool clear);
void HideCursor();
void RestoreCursor();

// Back to the values at program load (for tests).
void ResetStatusBar();

}  // namespace console
