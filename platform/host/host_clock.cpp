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
    // The coarse clock (a few milliseconds fine) is read for every byte the
    // door sends, and it is far cheaper than the precise one; the door's
    // times are ticks of 55 ms and seconds.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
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

std::string LocalTimestamp() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[40];
  if (strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) return "";
  std::string stamp = text;
  if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");  // +0100 -> +01:00
  return stamp;
}

Clock& HostClock() {
  static LinuxClock clock;
  return clock;
}

}  // namespace platform
