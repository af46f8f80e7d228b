// The host's clock: local time of day, the monotonic clock, and pauses that
// a signal cuts short.
#pragma once

#include "platform/dos/clock_device.h"

namespace platform {

Clock& HostClock();

}  // namespace platform
