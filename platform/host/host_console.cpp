/*
 * Picks the device behind the programs' console and keeps it alive as long as this object. A
 * terminal that does not open falls back to the headless console. The constructor registers the
 * key descriptor with the idle wait and, for a display, the two functions that lend the terminal
 * to a shell; the destructor withdraws both before it detaches the console.
 */
#include "platform/host/host_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/console.h"
#include "platform/host/idle_wait.h"
#include "platform/host/shell_runner.h"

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
    wake_fd_ = BorrowedFd(display_->Descriptor());
    // Set before the handover is registered, so the two functions, which take no arguments, find
    // their display.
    handed_over_display = display_.get();
    SetTerminalHandover(GiveUpTerminal, TakeBackTerminal);
  } else {
    // A terminal that did not open also ends here, with an invalid descriptor and so no keys.
    const BorrowedFd key_fd = kind == Kind::kHeadlessStdin ? kStandardInput : BorrowedFd();
    headless_ = std::make_unique<HeadlessConsoleDevice>(key_fd);
    TheConsole().Reset(headless_.get());
    wake_fd_ = key_fd;
  }
  // A key wakes the door from its idle wait.
  SetKeyboardWakeDescriptor(wake_fd_);
}

HostConsole::~HostConsole() {
  SetKeyboardWakeDescriptor(BorrowedFd());
  SetTerminalHandover(nullptr, nullptr);
  handed_over_display = nullptr;
  // Close needs the console's screen, so the console lets go of its device only afterwards; the
  // devices themselves are destroyed after this body.
  if (display_) display_->Close(TheConsole().Screen());
  TheConsole().Refresh();
  TheConsole().Reset(nullptr);
}

bool ControllingTerminalIs(BorrowedFd fd) {
  UniqueFd tty(::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!tty.valid()) return false;
  struct stat a {
  }, b{};
  return fstat(tty.get(), &a) == 0 && fstat(fd.get(), &b) == 0 && a.st_rdev == b.st_rdev &&
         S_ISCHR(b.st_mode);
}

bool ControllingTerminalIsPath(const std::string& path) {
  UniqueFd tty(::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!tty.valid()) return false;
  struct stat a {
  }, b{};
  return fstat(tty.get(), &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_rdev == b.st_rdev &&
         S_ISCHR(b.st_mode);
}

}  // namespace platform
