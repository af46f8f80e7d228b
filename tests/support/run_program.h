// Runs a built program with pipes for its standard streams.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Milliseconds of the monotonic clock.
long NowMs();

// True while the process runs (a zombie has ended).
bool ProcessRunning(int pid);

struct ProgramResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs argv in cwd with stdin_bytes on standard input and no controlling
// terminal; gives up (killing it) after timeout_ms.
ProgramResult RunProgramWithInput(const std::vector<std::string>& argv, const std::string& cwd,
                                  const std::string& stdin_bytes, int timeout_ms = 10000);

}  // namespace testing_support
