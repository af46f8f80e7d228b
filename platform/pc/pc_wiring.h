// How an AT wires its serial ports and interrupt controllers: the facts the
// machine is built from and the DOS driver programs against, kept once.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint16_t kComBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr int kComStandardIrq[4] = {4, 3, 4, 3};

// The two 8259s: their command ports (the mask register follows each), the
// vectors of their line 0, the line of the master the slave is cascaded
// on, and the non-specific end-of-interrupt command.
inline constexpr std::uint16_t kMasterPicPort = 0x20, kSlavePicPort = 0xA0;
inline constexpr std::uint8_t kMasterVectorBase = 0x08, kSlaveVectorBase = 0x70;
inline constexpr int kCascadeLine = 2;
inline constexpr std::uint8_t kPicEndOfInterrupt = 0x20;

// A card's IRQ line (0 to 15) as the controllers see it: line 2 carries
// the cascade, so an AT wires a card's IRQ 2 to 9.
constexpr int WiredIrq(int irq) {
  return irq == kCascadeLine ? 9 : irq;
}
constexpr bool OnTheSlavePic(int irq) {
  return WiredIrq(irq) > 7;
}
constexpr std::uint16_t PicPortOf(int irq) {
  return OnTheSlavePic(irq) ? kSlavePicPort : kMasterPicPort;
}
constexpr std::uint8_t VectorOf(int irq) {
  const int line = WiredIrq(irq);
  return static_cast<std::uint8_t>(line > 7 ? kSlaveVectorBase + line - 8
                                            : kMasterVectorBase + line);
}
// The line's bit in its controller's mask register.
constexpr std::uint8_t MaskBitOf(int irq) {
  return static_cast<std::uint8_t>(1u << (WiredIrq(irq) % 8));
}

}  // namespace platform
