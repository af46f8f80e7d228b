#include "platform/pc/cga_ports.h"

namespace platform {

std::uint8_t CgaPorts::Read(std::uint16_t offset) {
  if (offset != 2) return 0xFF;
  // The retrace bit (3) shows on every other read, so a wait for it ends.
  ++status_reads_;
  return (status_reads_ % 2 == 0) ? 0x09 : 0x00;
}

void CgaPorts::Write(std::uint16_t offset, std::uint8_t value) {
  if (offset == 0) mode_writes_.push_back(value);
}

void CgaPorts::ClearLog() {
  mode_writes_.clear();
  status_reads_ = 0;
}

}  // namespace platform
