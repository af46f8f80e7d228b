/*
 * Puts a device behind the shared console for as long as this object lives. The ncurses display is
 * used when asked for and available, a headless device otherwise. The destructor detaches the
 * console before the device is destroyed, so no dangling pointer remains.
 */
#include "platform/host_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/dos_interrupts.h"
#include "platform/dos_services.h"

namespace platform {

HostConsole::HostConsole(Kind kind) {
  if (kind == Kind::kTerminal) display_ = NcursesDisplay::Open();
  if (display_) {
    TheConsole().Reset(display_.get());
    return;
  }
  // A terminal that could not be opened also ends here, with -1 instead of standard input.
  headless_ =
      std::make_unique<HeadlessConsoleDevice>(kind == Kind::kHeadlessStdin ? STDIN_FILENO : -1);
  TheConsole().Reset(headless_.get());
}

HostConsole::~HostConsole() {
  if (display_) display_->Close(TheConsole().Screen());
  TheConsole().Refresh();
  TheConsole().Reset(nullptr);
}

bool ControllingTerminalIs(int fd) {
  int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  struct stat a {
  }, b{};
  bool same =
      fstat(tty, &a) == 0 && fstat(fd, &b) == 0 && a.st_rdev == b.st_rdev && S_ISCHR(b.st_mode);
  ::close(tty);
  return same;
}

}  // namespace platform
