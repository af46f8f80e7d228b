/*
 * Keeps request, mask and in-service bits and picks from them one pending line, the lowest number
 * first. A change to these bits ends in UpdateOutput, which on a cascaded controller sets its
 * master's line to match its own Pending. AcknowledgeInterrupt hands out the vector and puts the
 * line in service; until an end-of-interrupt command clears it, that line and the lower-priority
 * ones stay held back.
 */
#include "platform/pc/pic8259.h"

#include "platform/pc/pc_wiring.h"

namespace platform {

std::uint8_t Pic8259::Read(std::uint16_t offset) {
  if (offset == 1) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic8259::Write(std::uint16_t offset, std::uint8_t value) {
  if (offset == 1) {
    imr_ = value;
    UpdateOutput();
    return;
  }
  if (value == kPicEndOfInterrupt) {  // non-specific EOI: the highest-priority line in service
    ++end_of_interrupts_;
    for (int line = 0; line < 8; ++line) {
      if (isr_ & (1u << line)) {
        isr_ = static_cast<std::uint8_t>(isr_ & ~(1u << line));
        break;
      }
    }
  } else if ((value & 0xF8) == 0x60) {  // specific EOI
    ++end_of_interrupts_;
    isr_ = static_cast<std::uint8_t>(isr_ & ~(1u << (value & 7)));
  } else if ((value & 0x18) == 0x08) {  // OCW3
    // 0Bh makes later reads of +0 give the ISR, 0Ah the IRR; with bit 1 clear the earlier choice
    // stands.
    if (value & 0x02) read_isr_ = (value & 0x01) != 0;
  }
  UpdateOutput();
}

void Pic8259::SetLine(int line, bool raised) {
  const auto bit = static_cast<std::uint8_t>(1u << line);
  irr_ = raised ? static_cast<std::uint8_t>(irr_ | bit) : static_cast<std::uint8_t>(irr_ & ~bit);
  UpdateOutput();
}

void Pic8259::Cascade(int line, Pic8259* slave) {
  slaves_[line] = slave;
  slave->master_ = this;
  slave->master_line_ = line;
  // A slave that is already requesting must reach the master now.
  slave->UpdateOutput();
}

void Pic8259::UpdateOutput() {
  if (master_) master_->SetLine(master_line_, Pending().has_value());
}

std::optional<std::uint8_t> Pic8259::AcknowledgeInterrupt() {
  const std::optional<int> line = Pending();
  if (!line) return std::nullopt;
  if (Pic8259* slave = slaves_[*line]) {
    // The slave puts its vector on the bus.
    const std::optional<int> slave_line = slave->Pending();
    if (!slave_line) return std::nullopt;
    // Both line numbers are read before this, because it drops the slave's output and with it the
    // master's request bit.
    slave->Acknowledge(*slave_line);
    Acknowledge(*line);
    return static_cast<std::uint8_t>(slave->vector_base_ + *slave_line);
  }
  Acknowledge(*line);
  return static_cast<std::uint8_t>(vector_base_ + *line);
}

std::optional<int> Pic8259::Pending() const {
  if ((irr_ & ~imr_) == 0) return std::nullopt;  // the usual case, at every port access
  for (int line = 0; line < 8; ++line) {
    const auto bit = static_cast<std::uint8_t>(1u << line);
    if (isr_ & bit) return std::nullopt;  // this line or a higher one is in service
    if ((irr_ & bit) && !(imr_ & bit)) return line;
  }
  return std::nullopt;
}

}  // namespace platform
