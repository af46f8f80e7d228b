#include "platform/host/idle_wait.h"

#include <algorithm>
#include <cstdint>

#include "platform/host/signals.h"
#include "platform/pc/clock.h"
#include "platform/pc/virtual_pc.h"

namespace platform {
namespace {

// The wait when the program named no deadline; with one, the wait lasts
// until it, at most a minute. Input, room for pending output, a hang-up and
// signals end the wait at once; a source that must be looked at (a serial
// port's modem lines, a paced line's next bytes) shortens it.
constexpr int kIdleMilliseconds = 500;
constexpr int kLongestIdleMilliseconds = 60'000;
constexpr std::uint64_t kTickMicros = 65536ull * 1000000 / 1193182;

int TimeoutMs(IdleBound bound) {
  const std::uint64_t now = TheClock().MonotonicMicros();
  std::uint64_t deadline = TakeWakeDeadline();
  if (deadline == 0) {
    if (bound == IdleBound::kIdle) return kIdleMilliseconds;
    deadline = now + kTickMicros - now % kTickMicros;
  }
  const std::uint64_t wait = deadline > now ? (deadline - now + 999) / 1000 : 0;
  return static_cast<int>(std::min<std::uint64_t>(wait, kLongestIdleMilliseconds));
}

BorrowedFd keyboard;
std::vector<IdleWaitSource*> sources;
std::vector<pollfd> fds;  // kept between waits: no allocation per wait

}  // namespace

void AddIdleWaitSource(IdleWaitSource* source) {
  sources.push_back(source);
}

void RemoveIdleWaitSource(IdleWaitSource* source) {
  sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void SetKeyboardWakeDescriptor(BorrowedFd fd) {
  keyboard = fd;
}

void ResetIdleWait() {
  keyboard = BorrowedFd();  // the sources leave with the links that are them
}

void HostIdle(IdleBound bound) {
  // The caller gets what is buffered before the door sleeps; input that
  // came meanwhile is the door's to read now.
  if (ServiceDevices(ServicePoint::kWait)) return;
  FlushComLinks();  // input the door has no room for holds no output back while it sleeps
  fds.clear();
  if (SignalWakeDescriptor().valid())
    fds.push_back(pollfd{SignalWakeDescriptor().get(), POLLIN, 0});
  if (keyboard.valid()) fds.push_back(pollfd{keyboard.get(), POLLIN, 0});
  int timeout = TimeoutMs(bound);
  for (IdleWaitSource* source : sources) source->AddToWait(fds, timeout);
  // A signal cuts the wait short, so a hang-up is seen at once; one that
  // came before the wait began is in the wake pipe.
  ::poll(fds.data(), fds.size(), timeout);
  DrainSignalWakes();
  ServiceDevices(ServicePoint::kWait);
}

}  // namespace platform
