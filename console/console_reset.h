// The sysop's side back to its state at program load (for tests).
#pragma once

namespace console {

void ResetConsole();

}  // namespace console
