// Time of day, pauses and the BIOS tick counter, behind one seam: the host
// clock in the programs, a simulated clock in tests.
#pragma once

#include <cstdint>

#include "platform/pc/clock_device.h"

namespace platform {

// The clock in use, installed by whoever starts the program: the host's in
// the programs, a simulated one in tests.
Clock& TheClock();
void UseClock(Clock* clock);

// The program's next deadline on the monotonic clock (an inactivity period's
// end, the time limit): an idle wait of the machine ends by then. Each wait
// takes it; 0 when none was set since the last one.
void WakeBy(std::uint64_t monotonic_micros);
std::uint64_t TakeWakeDeadline();

// The BIOS tick counter: 1193182/65536 ticks a second, low 16 bits. Reading
// it is a moment at which the machine may service its devices, through the
// hook it installs.
std::uint16_t TickCount();
// The counter alone, for the device service itself.
std::uint16_t TickCountNoService();
// The hook gets the count just read, so a reading costs one clock read.
void SetTickHook(void (*hook)(std::uint16_t tick));  // nullptr: none

}  // namespace platform
