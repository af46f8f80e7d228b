/*
 * Answers drive, directory and shell requests from the host. Drives have no effect: the current
 * one is fixed and selecting another does nothing, in keeping with MapDosName, which drops the
 * letter.
 */
#include "platform/dos/dos_services.h"

#include <cerrno>
#include <cstdlib>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/host/host_files.h"
#include "platform/pc/installed.h"

namespace platform {
namespace {

ProgramRunner* runner = nullptr;

}  // namespace

int GetCurrentDrive() {
  return 2;
}

void SelectDrive(int) {}

std::string GetCurrentDirectory() {
  return HostCurrentDirectory();
}

int ChangeDirectory(const std::string& path) {
  std::string host = MapDosName(path);
  if (host.empty()) return kPathNotFound;
  const int error = ChangeHostDirectory(host);
  if (error == 0) return kNoError;
  // ENOENT would otherwise become "File not found", but here it is a directory that is missing.
  return error == ENOENT ? kPathNotFound : DosErrorFromErrno(error, false);
}

std::string CommandInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    if (value != nullptr && *value != '\0') return value;
  }
  return "/bin/sh";
}

ProgramRunner& TheProgramRunner() {
  return Installed(runner, "program runner");
}

void UseProgramRunner(ProgramRunner* r) {
  runner = r;
}

}  // namespace platform
