// DOS program services: the current drive and directory, the environment,
// and running a program on the sysop's terminal.
#pragma once

#include <string>

#include "platform/pc/program_runner.h"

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

// Runs a program with an empty command tail and waits for it, through the
// runner installed: the host's in the door, a recording one in tests.
ProgramRunner& TheProgramRunner();
void UseProgramRunner(ProgramRunner* runner);

}  // namespace platform
