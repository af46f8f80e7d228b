// What answers the software interrupts the door makes to find and feed a
// multitasker: the DOS set-date and get-version calls (21h), the BIOS pause
// (15h), the Windows and OS/2 calls (2Fh), and the OS/2 idle HLT. The host
// answers as a preemptive multitasker; the simulated PCs of the tests as
// the environments they stand for.
#pragma once

#include <cstdint>

namespace platform {

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
};

class InterruptEnvironment {
 public:
  virtual ~InterruptEnvironment() = default;
  virtual void Interrupt(std::uint8_t number, Registers& registers) = 0;
  // HLT followed by the bytes 35h CAh, with DX:AX as set by the caller.
  virtual void IdleHalt(std::uint16_t dx, std::uint16_t ax) = 0;
  // A program polls a device in a loop (a port's status, the tick counter):
  // the environment lets time pass until a device may have news, the
  // program's next deadline (WakeBy) or, when it named none, the next tick.
  virtual void IdleWhilePolling() = 0;
};

}  // namespace platform
