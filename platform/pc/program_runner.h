// How a program is run for the DOS shell: on the sysop's terminal, or
// recorded in a test.
#pragma once

#include <string>

namespace platform {

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs the program with an empty command tail and waits for it.
  virtual void Run(const std::string& program) = 0;
};

}  // namespace platform
