// The display module, loaded at the first display opened: beside the
// program in a build tree, in the package's library folder once installed.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/host/signals.h"
#include "platform/host/sysop_display.h"

namespace platform {
namespace {

using OpenFunction = SysopDisplay* (*)(void (*)());

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string program(path, static_cast<std::size_t>(n));
  return program.substr(0, program.rfind('/') + 1);
}

OpenFunction LoadOpen() {
  const std::string folder = ProgramFolder();
  for (const std::string& path : {folder + "quorvel-display.so",
                                  folder + QUORVEL_MODULE_DIR_FROM_BIN "/quorvel-display.so"}) {
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {  // never unloaded
      return reinterpret_cast<OpenFunction>(dlsym(module, "quorvel_open_sysop_display"));
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<SysopDisplay> OpenSysopDisplay() {
  // No terminal, no display: the module is not even loaded.
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return nullptr;
  close(tty);
  static const OpenFunction open = LoadOpen();
  if (open == nullptr) return nullptr;
  return std::unique_ptr<SysopDisplay>(open(RaiseBreak));
}

}  // namespace platform
