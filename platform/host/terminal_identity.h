// Whether a descriptor or a device is the process's controlling terminal,
// so a caller on it is never shown the sysop's screen.
#pragma once

#include <string>

#include "platform/host/unique_fd.h"

namespace platform {

// True when the controlling terminal is the same device as descriptor fd,
// or as the device at path.
bool ControllingTerminalIs(BorrowedFd fd);
// True when fd is a terminal (a serial device or a pty).
bool IsTerminal(BorrowedFd fd);
bool ControllingTerminalIsPath(const std::string& path);

}  // namespace platform
