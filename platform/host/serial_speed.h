// A serial line's exact speed: any rate, not only the standard constants
// (14400 and 28800 have none), as the UART's divisor gives it.
#pragma once

#include "platform/host/unique_fd.h"

namespace platform {

// Sets both directions of the terminal to rate bits a second; false when the
// device refuses.
bool SetExactSpeed(BorrowedFd fd, unsigned rate);

}  // namespace platform
