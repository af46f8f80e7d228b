// The CGA's mode-control (3D8h) and status (3DAh) ports, enough for the
// copy that waits for the vertical retrace and blanks the display.
#pragma once

#include <vector>

#include "platform/pc/port_device.h"

namespace platform {

class CgaPorts : public PortDevice {
 public:
  static constexpr std::uint16_t kBase = 0x3D8;  // 3D8h mode control .. 3DAh status

  std::uint8_t Read(std::uint16_t offset) override;
  void Write(std::uint16_t offset, std::uint8_t value) override;

  // Every value written to the mode-control port, oldest first.
  const std::vector<std::uint8_t>& mode_writes() const { return mode_writes_; }
  int status_reads() const { return status_reads_; }
  void ClearLog();

 private:
  std::vector<std::uint8_t> mode_writes_;
  int status_reads_ = 0;
};

}  // namespace platform
