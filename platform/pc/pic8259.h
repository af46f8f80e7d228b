// The 8259 programmable interrupt controller, as the PC's BIOS leaves it
// set up: a mask register, end-of-interrupt commands, and for the first
// controller the second one cascaded on line 2.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/port_bus.h"

namespace platform {

class Pic8259 : public PortDevice {
 public:
  Pic8259(std::uint8_t vector_base, std::uint8_t initial_mask)
      : vector_base_(vector_base), imr_(initial_mask) {}

  // +0 command (EOI 20h, OCW3 register select) / IRR or ISR; +1 mask (IMR).
  std::uint8_t Read(std::uint16_t offset) override;
  void Write(std::uint16_t offset, std::uint8_t value) override;

  // A device's request line, level-triggered.
  void SetLine(int line, bool raised);
  // The line that would interrupt now: requested, unmasked, and of higher
  // priority than every line in service.
  std::optional<int> Pending() const;
  // The CPU takes the interrupt: the line goes in service.
  void Acknowledge(int line) { isr_ |= static_cast<std::uint8_t>(1u << line); }
  // Some unmasked line is requesting (in service or not).
  bool Requesting() const { return (irr_ & ~imr_) != 0; }

  std::uint8_t vector_base() const { return vector_base_; }
  std::uint8_t mask() const { return imr_; }
  std::uint8_t in_service() const { return isr_; }
  int end_of_interrupts() const { return end_of_interrupts_; }

 private:
  std::uint8_t vector_base_;
  std::uint8_t imr_;           // +1: interrupt mask register
  std::uint8_t irr_ = 0;       // interrupt request register
  std::uint8_t isr_ = 0;       // in-service register
  bool read_isr_ = false;      // OCW3: +0 reads ISR instead of IRR
  int end_of_interrupts_ = 0;  // EOI commands seen, for tests
};

}  // namespace platform
