#include "platform/pc/clock.h"

#include "platform/pc/installed.h"

namespace platform {
namespace {

Clock* current_clock = nullptr;
std::uint64_t wake_deadline = 0;
void (*tick_hook)(std::uint16_t) = nullptr;

}  // namespace

Clock& TheClock() {
  return Installed(current_clock, "clock");
}

void UseClock(Clock* clock) {
  current_clock = clock;
  wake_deadline = 0;
}

void WakeBy(std::uint64_t monotonic_micros) {
  if (wake_deadline == 0 || monotonic_micros < wake_deadline) wake_deadline = monotonic_micros;
}

std::uint64_t TakeWakeDeadline() {
  const std::uint64_t deadline = wake_deadline;
  wake_deadline = 0;
  return deadline;
}

void SetTickHook(void (*hook)(std::uint16_t)) {
  tick_hook = hook;
}

std::uint16_t TickCount() {
  const std::uint16_t tick = TickCountNoService();
  if (tick_hook) tick_hook(tick);
  return tick;
}

std::uint16_t TickCountNoService() {
  // 1193182 / 65536 ticks per second, in 64 bits: whole seconds and the rest
  // apart (the same floor as the one product would give).
  const std::uint64_t micros = TheClock().MonotonicMicros();
  const std::uint64_t seconds = micros / 1000000u, rest = micros % 1000000u;
  return static_cast<std::uint16_t>((seconds * 1193182u + rest * 1193182u / 1000000u) / 65536u);
}

}  // namespace platform
