// What the programs' clock needs of a machine: the time of day, time that
// only moves forward, and a pause. The host's clock in the programs, a
// simulated clock in tests.
#pragma once

#include <cstdint>

namespace platform {

struct TimeOfDay {
  int hour = 0;  // 0 to 23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

inline std::int32_t SecondsSinceMidnight(const TimeOfDay& t) {
  return t.hour * 3600 + t.minute * 60 + t.second;
}

// The seconds from one time of day to a later one; past midnight the day's
// 86400 seconds are added.
inline std::int32_t SecondsFromTo(std::int32_t start, std::int32_t now) {
  return now >= start ? now - start : now + 86400 - start;
}

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  // Time that only moves forward, in microseconds from an arbitrary start.
  virtual std::uint64_t MonotonicMicros() = 0;
  // Waits this many milliseconds (a simulated clock just moves on).
  virtual void Sleep(int milliseconds) = 0;
};

}  // namespace platform
