#include "platform/host/terminal_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/host/host_files.h"

namespace platform {

namespace {

// The device number of the process's controlling terminal, from the seventh
// field of /proc/self/stat (/dev/tty itself is always 5:0); 0 for none.
dev_t ControllingTerminal() {
  // A plain read, so the door carries no stream library for one line.
  const UniqueFd stat(::open("/proc/self/stat", O_RDONLY | O_CLOEXEC));
  if (!stat.valid()) return 0;
  char buffer[1024];
  const std::ptrdiff_t n = ReadSome(stat.borrow(), buffer, sizeof buffer - 1);
  if (n <= 0) return 0;
  const std::string line(buffer, static_cast<std::size_t>(n));
  // The command name may hold blanks and parentheses: count from its end.
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  char state = 0;
  long parent = 0, group = 0, session = 0, tty_nr = 0;
  if (std::sscanf(line.c_str() + name_end + 1, " %c %ld %ld %ld %ld", &state, &parent, &group,
                  &session, &tty_nr) != 5)
    return 0;
  const auto nr = static_cast<unsigned long>(tty_nr);
  return makedev((nr >> 8) & 0xFFF, (nr & 0xFF) | ((nr >> 12) & 0xFFF00));
}

// Only a character device can be a terminal: anything else is answered
// without reading /proc, which costs more than the rest of the start.
bool IsControllingTerminal(const struct stat& info) {
  if (!S_ISCHR(info.st_mode)) return false;
  const dev_t terminal = ControllingTerminal();
  return terminal != 0 && info.st_rdev == terminal;
}

}  // namespace

bool ControllingTerminalIs(BorrowedFd fd) {
  struct stat info {};
  return fd.valid() && fstat(fd.get(), &info) == 0 && IsControllingTerminal(info);
}

bool IsTerminal(BorrowedFd fd) {
  return fd.valid() && isatty(fd.get()) == 1;
}

bool ControllingTerminalIsPath(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && IsControllingTerminal(info);
}

}  // namespace platform
