#include "platform/dos/dos_interrupts.h"

#include <poll.h>

#include <algorithm>
#include <vector>

#include "platform/pc/virtual_pc.h"

namespace platform {
namespace {

// Long enough to cost next to nothing, short enough for the watchdogs' seconds;
// input, a hang-up on a socket and signals end the wait at once.
constexpr int kIdleMilliseconds = 500;

std::vector<int>& WakeDescriptors() {
  static std::vector<int> fds;
  return fds;
}

// Linux as the PCs' multitasker: it rejects the DESQview date, reports DOS 7
// and answers the Windows enhanced-mode check as Windows 95 does; a time-slice
// release blocks until input arrives.
class HostEnvironment : public InterruptEnvironment {
 public:
  void Interrupt(std::uint8_t number, Registers& r) override {
    if (number == 0x21 && r.ax == 0x2B01) {
      r.ax = static_cast<std::uint16_t>((r.ax & 0xFF00) | 0xFF);
    } else if (number == 0x21 && r.ah() == 0x30) {
      r.ax = 0x0007;  // major 7 in AL, minor 0 in AH
    } else if (number == 0x2F && r.ax == 0x1600) {
      r.ax = 0x0004;
    } else if (number == 0x2F && r.ax == 0x1680) {
      HostIdle();
      r.ax = 0x0000;
    } else if (number == 0x15 && r.ax == 0x1000) {
      HostIdle();
    }
  }
  void IdleHalt(std::uint16_t, std::uint16_t) override { HostIdle(); }
};

HostEnvironment host_environment;
InterruptEnvironment* current = &host_environment;

}  // namespace

InterruptEnvironment& TheInterruptEnvironment() {
  return *current;
}

void UseInterruptEnvironment(InterruptEnvironment* environment) {
  current = environment ? environment : &host_environment;
}

void CallInterrupt(std::uint8_t number, Registers& registers) {
  current->Interrupt(number, registers);
}

void AddWakeDescriptor(int fd) {
  WakeDescriptors().push_back(fd);
}

void RemoveWakeDescriptor(int fd) {
  auto& fds = WakeDescriptors();
  fds.erase(std::remove(fds.begin(), fds.end(), fd), fds.end());
}

void HostIdle() {
  ServiceDevices(ServicePoint::kWait);  // the caller gets what is buffered before the door sleeps
  std::vector<pollfd> fds;
  for (int fd : WakeDescriptors()) fds.push_back(pollfd{fd, POLLIN, 0});
  // A signal cuts the wait short, so a hang-up is seen at once.
  ::poll(fds.data(), fds.size(), kIdleMilliseconds);
  ServiceDevices(ServicePoint::kWait);
}

}  // namespace platform
