// Attaches the programs' console to the host: the sysop's terminal through
// ncurses, or the headless console.
#pragma once

#include <memory>
#include <string>

#include "platform/host/headless_console.h"
#include "platform/host/ncurses_display.h"
#include "platform/host/unique_fd.h"

namespace platform {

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
  NcursesDisplay* Display() { return display_.get(); }

 private:
  void UseDisplay();

  std::unique_ptr<NcursesDisplay> display_;
  std::unique_ptr<HeadlessConsoleDevice> headless_;
  BorrowedFd wake_fd_;
};

// True when the controlling terminal is the same device as descriptor fd,
// or as the device at path.
bool ControllingTerminalIs(BorrowedFd fd);
// True when fd is a terminal (a serial device or a pty).
bool IsTerminal(BorrowedFd fd);
bool ControllingTerminalIsPath(const std::string& path);

}  // namespace platform
