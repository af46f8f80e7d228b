// Chat between the sysop and the caller.
#pragma once

namespace console {

extern bool InChat;

// Runs chat until the sysop presses ESC.
void ChatMode();

}  // namespace console
