#include "platform/dos/clock.h"

#include <time.h>

#include "platform/pc/virtual_pc.h"

namespace platform {
namespace {

constexpr std::uint64_t kMicrosPerDay = 86400ull * 1000000ull;

class HostClock : public Clock {
 public:
  TimeOfDay Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                     static_cast<int>(now.tv_nsec / 10000000)};
  }

  std::uint64_t MonotonicMicros() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec / 1000);
  }

  void Sleep(int milliseconds) override {
    if (milliseconds <= 0) return;
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // A signal cuts the pause short, so a termination is seen at once.
    nanosleep(&pause, nullptr);
  }
};

HostClock host_clock;
Clock* current_clock = &host_clock;

}  // namespace

Clock& TheClock() {
  return *current_clock;
}

void UseClock(Clock* clock) {
  current_clock = clock ? clock : &host_clock;
}

std::uint16_t TickCount() {
  ServiceDevices(ServicePoint::kBusy);
  return TickCountNoService();
}

std::uint16_t TickCountNoService() {
  // 1193182 / 65536 ticks per second.
  unsigned __int128 ticks = static_cast<unsigned __int128>(TheClock().MonotonicMicros()) *
                            1193182u / (65536ull * 1000000ull);
  return static_cast<std::uint16_t>(ticks);
}

SimulatedClock::SimulatedClock(int hour, int minute, int second) {
  SetTime(hour, minute, second);
}

void SimulatedClock::SetTime(int hour, int minute, int second) {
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
