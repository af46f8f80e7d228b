// The one way the programs end: EndProgram unwinds to RunProgram, which runs
// the installed exit step exactly once and returns the exit code.
#pragma once

#include <functional>

namespace platform {

// Thrown by EndProgram. Deliberately not a std::exception, so that no handler
// on the way up to RunProgram can swallow it by accident.
struct ProgramEnd {
  int exit_code;
};

[[noreturn]] void EndProgram(int exit_code);

// The step that runs once at every end of the program, from the moment it is
// installed (the door's exit procedure).
void InstallExitStep(std::function<void()> step);

// True while the exit step runs; platform operations do not end the program
// during it.
bool ExitStepRunning();

// Runs body, and on its return or on EndProgram runs the exit step once.
// Returns the exit code (0 when body returns normally).
int RunProgram(const std::function<void()>& body);

}  // namespace platform
