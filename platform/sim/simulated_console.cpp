/*
 * Plays a key script from a queue in which negative entries are pauses.
 */
#include "platform/sim/simulated_console.h"

namespace platform {

void SimulatedConsoleDevice::Type(std::string_view text) {
  // The cast keeps bytes from 80h up from going negative, which PollKey would take for a pause.
  for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
}

std::optional<int> SimulatedConsoleDevice::PollKey() {
  if (keys_.empty()) return std::nullopt;
  if (keys_.front() < 0) {
    // Hold(2) queues -2: two polls find nothing, and the second removes the entry.
    if (++keys_.front() == 0) keys_.pop_front();
    return std::nullopt;
  }
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void SimulatedConsoleDevice::WaitForKey(int timeout_ms) {
  if (clock_ != nullptr) clock_->Sleep(timeout_ms);
}

}  // namespace platform
