// A device on the virtual PC's I/O port bus, reached through its ports.
#pragma once

#include <cstdint>

namespace platform {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // offset: the port minus the device's base port.
  virtual std::uint8_t Read(std::uint16_t offset) = 0;
  virtual void Write(std::uint16_t offset, std::uint8_t value) = 0;
};

}  // namespace platform
