// Time of day, pauses and the BIOS tick counter, behind one seam: the host
// clock in the programs, a simulated clock in tests.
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

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  // Time that only moves forward, in microseconds from an arbitrary start.
  virtual std::uint64_t MonotonicMicros() = 0;
  // Waits this many milliseconds (a simulated clock just moves on).
  virtual void Sleep(int milliseconds) = 0;
};

// The clock in use: the host's unless a test installed another.
Clock& TheClock();
void UseClock(Clock* clock);  // nullptr restores the host clock

// The BIOS tick counter: 1193182/65536 ticks a second, low 16 bits. Reading
// it is a moment at which the devices are serviced (once a tick).
std::uint16_t TickCount();
// The counter alone, for the device service itself.
std::uint16_t TickCountNoService();

class SimulatedClock : public Clock {
 public:
  explicit SimulatedClock(int hour = 12, int minute = 0, int second = 0);
  TimeOfDay Now() override;
  std::uint64_t MonotonicMicros() override {
    micros_ += step_per_read_;
    return micros_;
  }
  void Sleep(int milliseconds) override {
    Advance(static_cast<std::uint64_t>(milliseconds) * 1000);
  }

  void SetTime(int hour, int minute, int second);
  void Advance(std::uint64_t micros) { micros_ += micros; }
  void AdvanceSeconds(int seconds) { Advance(static_cast<std::uint64_t>(seconds) * 1000000); }
  // Every reading moves the clock on by this much, as time passes in a loop
  // that polls without pause.
  void SetStepPerRead(std::uint64_t micros) { step_per_read_ = micros; }

 private:
  std::uint64_t day_start_micros_ = 0;  // micros_ at which the day began
  std::uint64_t micros_ = 0;
  std::uint64_t step_per_read_ = 0;
};

}  // namespace platform
