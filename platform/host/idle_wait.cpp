#include "platform/host/idle_wait.h"

#include <poll.h>

#include <vector>

#include "platform/pc/virtual_pc.h"

namespace platform {
namespace {

// Long enough to cost next to nothing, short enough for the watchdogs' seconds;
// input, a hang-up on a socket and signals end the wait at once.
constexpr int kIdleMilliseconds = 500;

BorrowedFd keyboard;

}  // namespace

void SetKeyboardWakeDescriptor(BorrowedFd fd) {
  keyboard = fd;
}

void ResetIdleWait() {
  keyboard = BorrowedFd();
}

void HostIdle() {
  ServiceDevices(ServicePoint::kWait);  // the caller gets what is buffered before the door sleeps
  std::vector<pollfd> fds;
  if (keyboard.valid()) fds.push_back(pollfd{keyboard.get(), POLLIN, 0});
  for (int port = 1; port <= 4; ++port) {
    const SerialLink* link = ComLink(port);
    if (link && link->WakeDescriptor() >= 0)
      fds.push_back(pollfd{link->WakeDescriptor(), POLLIN, 0});
  }
  // A signal cuts the wait short, so a hang-up is seen at once.
  ::poll(fds.data(), fds.size(), kIdleMilliseconds);
  ServiceDevices(ServicePoint::kWait);
}

}  // namespace platform
