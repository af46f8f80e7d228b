// Runs a program on the sysop's terminal and waits for it, as a DOS parent
// waits for its child.
#pragma once

#include "platform/dos/program_runner.h"

namespace platform {

ProgramRunner& HostProgramRunner();

// Around a program run on the terminal: give it up and take it back.
void SetTerminalHandover(void (*give_up)(), void (*take_back)());

}  // namespace platform
