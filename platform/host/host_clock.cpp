#include "platform/host/host_clock.h"

#include <time.h>

namespace platform {
namespace {

class LinuxClock : public Clock {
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

}  // namespace

Clock& HostClock() {
  static LinuxClock clock;
  return clock;
}

}  // namespace platform
