/*
 * Answers a few software interrupts by rewriting the caller's registers, and turns a program's
 * time-slice releases, halts and polling loops into HostIdle waits. Any other interrupt leaves the
 * registers untouched.
 */
#include "platform/host/host_environment.h"

#include "platform/host/idle_wait.h"

namespace platform {
namespace {

class LinuxEnvironment : public InterruptEnvironment {
 public:
  void Interrupt(std::uint8_t number, Registers& r) override {
    if (number == 0x21 && r.ax == 0x2B01) {
      // AH is kept and AL becomes FF, so 0x2B01 comes back as 0x2BFF.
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
  void IdleWhilePolling() override { HostIdle(IdleBound::kNextTick); }
};

}  // namespace

InterruptEnvironment& HostInterruptEnvironment() {
  static LinuxEnvironment environment;
  return environment;
}

}  // namespace platform
