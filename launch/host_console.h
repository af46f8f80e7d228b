// Attaches the programs' console to the host: the sysop's terminal through
// ncurses, or the headless console.
#pragma once

#include <memory>

#include "platform/host/headless_console.h"
#include "platform/host/sysop_display.h"
#include "platform/host/unique_fd.h"

namespace launch {

class HostConsole {
 public:
  enum class Kind {
    kTerminal,       // the controlling terminal, or headless when there is none
    kHeadless,       // no display and no keys
    kHeadlessStdin,  // no display; keys are the bytes of standard input
  };

  explicit HostConsole(Kind kind);
  // Moves a headless console onto the sysop's terminal, keeping its screen;
  // nothing when there is no terminal.
  void OpenDisplay();
  // Standard error is the caller's own terminal: a headless console writes
  // nothing there.
  void SilenceMessages();
  // Leaves the terminal with the last screen still readable.
  ~HostConsole();

  bool HasDisplay() const { return display_ != nullptr; }

 private:
  void UseDisplay();

  std::unique_ptr<platform::SysopDisplay> display_;
  std::unique_ptr<platform::HeadlessConsoleDevice> headless_;
  platform::BorrowedFd wake_fd_;
};

}  // namespace launch
