// Runs a program on the sysop's terminal and waits for it, as a DOS parent
// waits for its child.
#pragma once

#include "platform/host/unique_fd.h"
#include "platform/pc/program_runner.h"

namespace platform {

ProgramRunner& HostProgramRunner();

// The sysop's terminal: the program's standard input, output and error, and
// what to do around the run to give it up and take it back. With no
// terminal no program runs: a shell is the sysop's alone.
void SetTerminalHandover(BorrowedFd terminal, void (*give_up)(), void (*take_back)());

}  // namespace platform
