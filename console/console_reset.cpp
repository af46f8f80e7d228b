/*
 * Calls the console resets and zeroes ShellScreen, which has none itself.
 */
#include "console/console_reset.h"

#include "console/chat.h"
#include "console/dos_shell.h"
#include "console/status_bar.h"

namespace console {

void ResetConsole() {
  ResetStatusBar();
  ResetChat();
  ShellScreen = {};
}

}  // namespace console
