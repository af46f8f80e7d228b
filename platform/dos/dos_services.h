// DOS program services: the current drive and directory, the environment,
// and running a program on the sysop's terminal.
#pragma once

#include <string>

namespace platform {

// The current drive (0 = A); the host has one, C.
int GetCurrentDrive();
void SelectDrive(int drive);

// The current directory as a full path, and changing it; ChangeDirectory
// returns the DOS error number, 0 on success.
std::string GetCurrentDirectory();
int ChangeDirectory(const std::string& path);

// The command interpreter: COMSPEC, else SHELL, else /bin/sh.
std::string CommandInterpreter();

// Runs a program with an empty command tail and waits for it. How it is
// run (on the sysop's terminal, or recorded in a test) is the runner's.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  virtual void Run(const std::string& program) = 0;
};

ProgramRunner& TheProgramRunner();
void UseProgramRunner(ProgramRunner* runner);  // nullptr: the host's

// Around a program run on the terminal: give it up and take it back.
void SetTerminalHandover(void (*give_up)(), void (*take_back)());

}  // namespace platform
