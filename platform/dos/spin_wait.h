// A moment's pause inside a loop that polls a port or the tick counter, so
// that such a loop costs the host little: the host waits up to a
// millisecond for input, a simulated clock moves on a millisecond. The
// links are serviced at each pause, so a caller's XOFF stops output within
// a millisecond or so.
#pragma once

namespace platform {

void SpinWait();

}  // namespace platform
