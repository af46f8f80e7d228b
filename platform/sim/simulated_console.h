// A console device for tests: keys come from a script, waits move a
// simulated clock, beeps are counted.
#pragma once

#include <deque>
#include <string_view>

#include "platform/pc/console_device.h"
#include "platform/sim/simulated_clock.h"

namespace platform {

class SimulatedConsoleDevice : public ConsoleDevice {
 public:
  explicit SimulatedConsoleDevice(SimulatedClock* clock = nullptr) : clock_(clock) {}

  // Queues typed characters (code page 437 bytes).
  void Type(std::string_view text);
  // Queues a key without a character, by its PC scan code.
  void PressExtended(int scan_code) { keys_.push_back(kExtendedKey + scan_code); }
  // The next `polls` looks at the keyboard find nothing (a sysop who waits
  // while the caller types).
  void Hold(int polls) { keys_.push_back(-polls); }
  bool AllKeysTaken() const { return keys_.empty(); }
  int beeps() const { return beeps_; }

  std::optional<int> PollKey() override;
  void WaitForKey(int timeout_ms) override;
  // Once the script is used up no key will come.
  KeySupply Supply() const override {
    return keys_.empty() ? KeySupply::kExhausted : KeySupply::kAvailable;
  }
  void Beep() override { ++beeps_; }
  int StartupVideoMode() const override { return video_mode_; }
  void SetStartupVideoMode(int mode) { video_mode_ = mode; }

 private:
  SimulatedClock* clock_;
  std::deque<int> keys_;
  int beeps_ = 0;
  int video_mode_ = 3;
};

}  // namespace platform
