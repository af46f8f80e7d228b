#include "platform/host/idle_wait.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/host/signals.h"
#include "platform/pc/clock.h"
#include "platform/pc/virtual_pc.h"

namespace platform {
namespace {

// The wait when the program named no deadline; with one, the wait lasts
// until it, at most a minute. Input, a hang-up on a socket and signals end
// the wait at once; a link that must be looked at (a serial port's modem
// lines) shortens it.
constexpr int kIdleMilliseconds = 500;
constexpr int kLongestIdleMilliseconds = 60'000;

int IdleTimeoutMs() {
  int timeout = kIdleMilliseconds;
  if (const std::uint64_t deadline = TakeWakeDeadline(); deadline != 0) {
    const std::uint64_t now = TheClock().MonotonicMicros();
    const std::uint64_t wait = deadline > now ? (deadline - now + 999) / 1000 : 0;
    timeout = static_cast<int>(std::min<std::uint64_t>(wait, kLongestIdleMilliseconds));
  }
  for (int port = 1; port <= 4; ++port) {
    const SerialLink* link = ComLink(port);
    if (link && link->LookAgainWithinMs() >= 0)
      timeout = std::min(timeout, link->LookAgainWithinMs());
  }
  return timeout;
}

BorrowedFd keyboard;

}  // namespace

void SetKeyboardWakeDescriptor(BorrowedFd fd) {
  keyboard = fd;
}

void ResetIdleWait() {
  keyboard = BorrowedFd();
}

void HostIdle() {
  // The caller gets what is buffered before the door sleeps; input that
  // came meanwhile is the door's to read now.
  if (ServiceDevices(ServicePoint::kWait)) return;
  std::vector<pollfd> fds;
  if (SignalWakeDescriptor().valid())
    fds.push_back(pollfd{SignalWakeDescriptor().get(), POLLIN, 0});
  if (keyboard.valid()) fds.push_back(pollfd{keyboard.get(), POLLIN, 0});
  for (int port = 1; port <= 4; ++port) {
    const SerialLink* link = ComLink(port);
    if (link && link->WakeDescriptor() >= 0)
      fds.push_back(pollfd{link->WakeDescriptor(), POLLIN, 0});
  }
  // A signal cuts the wait short, so a hang-up is seen at once; one that
  // came before the wait began is in the wake pipe.
  ::poll(fds.data(), fds.size(), IdleTimeoutMs());
  DrainSignalWakes();
  ServiceDevices(ServicePoint::kWait);
}

}  // namespace platform
