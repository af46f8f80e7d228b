/*
 * Keeps a simulated time of day that moves by step_per_read_ at each reading, before the time is
 * computed, and wraps at midnight.
 */
#include "platform/sim/simulated_clock.h"

namespace platform {
namespace {

constexpr std::uint64_t kMicrosPerDay = 86400ull * 1000000ull;

}  // namespace

SimulatedClock::SimulatedClock(int hour, int minute, int second) {
  SetTime(hour, minute, second);
}

void SimulatedClock::SetTime(int hour, int minute, int second) {
  // With micros_ at 0, setting 01:00:00 puts the day's start 3,600,000,000 below zero; the
  // subtraction in Now undoes this, wrap-around included.
  std::uint64_t into_day =
      (static_cast<std::uint64_t>(hour) * 3600 + static_cast<std::uint64_t>(minute) * 60 +
       static_cast<std::uint64_t>(second)) *
      1000000u;
  // Keep micros_ monotonic: move the start of the day instead of the time.
  day_start_micros_ = micros_ - into_day;
}

TimeOfDay SimulatedClock::Now() {
  micros_ += step_per_read_;
  std::uint64_t into_day = (micros_ - day_start_micros_) % kMicrosPerDay;
  std::uint64_t seconds = into_day / 1000000u;
  return TimeOfDay{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                   static_cast<int>(seconds % 60), static_cast<int>(into_day / 10000 % 100)};
}

}  // namespace platform
