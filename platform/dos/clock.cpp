/*
 * Derives the tick counter from whichever clock is installed; a tick hook must read
 * TickCountNoService, since TickCount would call the hook again.
 */
#include "platform/dos/clock.h"

#include "platform/host/host_clock.h"

namespace platform {
namespace {

Clock* current_clock = nullptr;
void (*tick_hook)() = nullptr;

}  // namespace

Clock& TheClock() {
  return current_clock ? *current_clock : HostClock();
}

void UseClock(Clock* clock) {
  current_clock = clock;
}

void SetTickHook(void (*hook)()) {
  tick_hook = hook;
}

std::uint16_t TickCount() {
  if (tick_hook) tick_hook();
  return TickCountNoService();
}

// The product needs 128 bits: in 64 it would overflow after about 179 days of microseconds.
std::uint16_t TickCountNoService() {
  // 1193182 / 65536 ticks per second.
  unsigned __int128 ticks = static_cast<unsigned __int128>(TheClock().MonotonicMicros()) *
                            1193182u / (65536ull * 1000000ull);
  return static_cast<std::uint16_t>(ticks);
}

}  // namespace platform
