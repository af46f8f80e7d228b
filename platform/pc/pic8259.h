// The 8259 programmable interrupt controller, as the PC's BIOS leaves it
// set up: a mask register, end-of-interrupt commands, and an output line
// that goes to the CPU or, for a second controller, to a line of the first
// one (the AT cascades it on line 2).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/port_device.h"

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
  // The line goes in service.
  void Acknowledge(int line) {
    isr_ |= static_cast<std::uint8_t>(1u << line);
    UpdateOutput();
  }
  // Wires a second controller's output to this one's line; done once, when
  // the machine is built.
  void Cascade(int line, Pic8259* slave);
  // The CPU takes the interrupt that is pending: its line goes in service
  // (the slave's too, for a cascaded line) and the vector comes back;
  // nothing when no line is pending.
  std::optional<std::uint8_t> AcknowledgeInterrupt();
  // Some unmasked line is requesting (in service or not).
  bool Requesting() const { return (irr_ & ~imr_) != 0; }

  std::uint8_t vector_base() const { return vector_base_; }
  std::uint8_t mask() const { return imr_; }
  std::uint8_t in_service() const { return isr_; }
  int end_of_interrupts() const { return end_of_interrupts_; }

 private:
  // A cascaded controller's output: the line of the master it drives.
  void UpdateOutput();

  Pic8259* master_ = nullptr;  // for a cascaded controller
  int master_line_ = 0;
  Pic8259* slaves_[8] = {};  // by line, for the master
  std::uint8_t vector_base_;
  std::uint8_t imr_;           // +1: interrupt mask register
  std::uint8_t irr_ = 0;       // interrupt request register
  std::uint8_t isr_ = 0;       // in-service register
  bool read_isr_ = false;      // OCW3: +0 reads ISR instead of IRR
  int end_of_interrupts_ = 0;  // EOI commands seen, for tests
};

}  // namespace platform
