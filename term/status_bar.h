// The sysop's two-line status bar on rows 24 and 25: the caller's
// particulars, or the list of hot keys. The caller never sees it.
#pragma once

namespace term {

void DrawStatusBar(bool clear);
void HideCursor();
void RestoreCursor();

}  // namespace term
