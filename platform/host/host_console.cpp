#include "platform/host/host_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/console.h"
#include "platform/dos/dos_interrupts.h"
#include "platform/dos/dos_services.h"

namespace platform {

namespace {

// The display the shell borrows the terminal from.
NcursesDisplay* handed_over_display = nullptr;

void GiveUpTerminal() {
  if (handed_over_display) handed_over_display->Suspend();
}

void TakeBackTerminal() {
  if (handed_over_display) handed_over_display->Resume();
}

}  // namespace

HostConsole::HostConsole(Kind kind) {
  if (kind == Kind::kTerminal) display_ = NcursesDisplay::Open();
  if (display_) {
    TheConsole().Reset(display_.get());
    wake_fd_ = display_->Descriptor();
    handed_over_display = display_.get();
    SetTerminalHandover(GiveUpTerminal, TakeBackTerminal);
  } else {
    const int key_fd = kind == Kind::kHeadlessStdin ? STDIN_FILENO : -1;
    headless_ = std::make_unique<HeadlessConsoleDevice>(key_fd);
    TheConsole().Reset(headless_.get());
    wake_fd_ = key_fd;
  }
  // A key wakes the door from its idle wait.
  if (wake_fd_ >= 0) AddWakeDescriptor(wake_fd_);
}

HostConsole::~HostConsole() {
  if (wake_fd_ >= 0) RemoveWakeDescriptor(wake_fd_);
  SetTerminalHandover(nullptr, nullptr);
  handed_over_display = nullptr;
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
