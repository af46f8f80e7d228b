// The host's way of giving up the processor while the door waits: blocks
// until the sysop's keyboard or a caller's link has input, or a short time
// passes.
#pragma once

#include "platform/host/unique_fd.h"

namespace platform {

// The sysop's keyboard, when there is one (an invalid descriptor: none).
void SetKeyboardWakeDescriptor(BorrowedFd fd);
void HostIdle();

// Back to no keyboard (for tests).
void ResetIdleWait();

}  // namespace platform
