// The host's clock: local time of day, the monotonic clock, and pauses that
// a signal cuts short.
#pragma once

#include <string>

#include "platform/pc/clock_device.h"

namespace platform {

Clock& HostClock();

// The host's local time now, as ISO 8601 with its offset from UTC
// ("2026-12-22T13:05:09+01:00").
std::string LocalTimestamp();

}  // namespace platform
