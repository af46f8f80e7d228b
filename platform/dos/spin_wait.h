// The pause inside a loop that polls a port or the tick counter, so that
// such a loop costs the host little: the host waits until a device may have
// news (the caller's input, room for output, a key, a signal), the
// program's next deadline (WakeBy) or else the next tick; a simulated clock
// moves on a millisecond. The links are serviced at each pause, so a
// caller's XOFF or hang-up is seen as it comes.
#pragma once

namespace platform {

void SpinWait();

}  // namespace platform
