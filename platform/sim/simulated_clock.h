// A clock for tests: it moves only when told, or a little at every reading.
#pragma once

#include <cstdint>

#include "platform/pc/clock_device.h"

namespace platform {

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
