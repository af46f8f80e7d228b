/*
 * Defines the shared console record; a reset also drops both saved screens.
 */
#include "console/console_state.h"

namespace console {

ConsoleState Console;

void ResetConsole() {
  Console = {};
}

}  // namespace console
