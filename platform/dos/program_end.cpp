#include "platform/dos/program_end.h"

#include <utility>

namespace platform {
namespace {

std::function<void()> exit_step;
bool exit_step_running = false;

void RunExitStepOnce() {
  auto step = std::move(exit_step);
  exit_step = nullptr;
  if (!step) return;
  exit_step_running = true;
  try {
    step();
  } catch (const ProgramEnd&) {
    // A safety net: operations do not end the program while the exit step
    // runs, and if one did, the exit code stays the one already given.
  }
  exit_step_running = false;
}

}  // namespace

void EndProgram(int exit_code) {
  throw ProgramEnd{exit_code};
}

void InstallExitStep(std::function<void()> step) {
  exit_step = std::move(step);
}

bool ExitStepRunning() {
  return exit_step_running;
}

int RunProgram(const std::function<void()>& body) {
  int code = 0;
  try {
    body();
  } catch (const ProgramEnd& end) {
    code = end.exit_code;
  }
  RunExitStepOnce();
  return code;
}

}  // namespace platform
