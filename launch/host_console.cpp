/*
 * Chooses the device behind the shared console and keeps the idle wait and the shell runner in
 * step with it. The constructor starts on a terminal display or a headless device. OpenDisplay can
 * later switch from headless to the display, and UseDisplay registers the display's descriptor and
 * the handover callbacks. The destructor withdraws these registrations before the devices go.
 */
#include "launch/host_console.h"

#include "platform/dos/console.h"
#include "platform/host/idle_wait.h"
#include "platform/host/shell_runner.h"

namespace launch {

using platform::BorrowedFd;
using platform::SysopDisplay;
using platform::TheConsole;

namespace {

// The display the shell borrows the terminal from.
SysopDisplay* handed_over_display = nullptr;

// The handover callbacks are given no object, so this pair finds the display through the pointer
// above; null means there is nothing to suspend.
void GiveUpTerminal() {
  if (handed_over_display) handed_over_display->Suspend();
}

void TakeBackTerminal() {
  if (handed_over_display) handed_over_display->Resume();
}

}  // namespace

HostConsole::HostConsole(Kind kind) {
  if (kind == Kind::kTerminal) display_ = platform::OpenSysopDisplay();
  if (display_) {
    TheConsole().Reset(display_.get());
    UseDisplay();
  } else {
    const BorrowedFd key_fd =
        kind == Kind::kHeadlessStdin ? platform::kStandardInput : BorrowedFd();
    headless_ = std::make_unique<platform::HeadlessConsoleDevice>(key_fd);
    TheConsole().Reset(headless_.get());
    wake_fd_ = key_fd;
  }
  // A key wakes the door from its idle wait.
  platform::SetKeyboardWakeDescriptor(wake_fd_);
}

void HostConsole::UseDisplay() {
  wake_fd_ = BorrowedFd(display_->Descriptor());
  handed_over_display = display_.get();
  platform::SetTerminalHandover(wake_fd_, GiveUpTerminal, TakeBackTerminal);
  platform::SetKeyboardWakeDescriptor(wake_fd_);
}

void HostConsole::OpenDisplay() {
  if (display_) return;
  display_ = platform::OpenSysopDisplay();
  if (!display_) return;
  TheConsole().ChangeDevice(display_.get());  // what was written so far shows at once
  UseDisplay();
}

void HostConsole::SilenceMessages() {
  if (headless_) headless_->Silence();
}

// The wake descriptor and the handover are dropped first, so neither refers to a display that is
// closing. The console lets go of its device last, while the member that owns it still exists.
HostConsole::~HostConsole() {
  platform::SetKeyboardWakeDescriptor(BorrowedFd());
  platform::SetTerminalHandover(BorrowedFd(), nullptr, nullptr);
  handed_over_display = nullptr;
  if (display_) display_->Close(TheConsole().Screen());
  TheConsole().Refresh();
  TheConsole().Reset(nullptr);
}

}  // namespace launch
