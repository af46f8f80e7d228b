// A device on the virtual PC's I/O port bus, reached through its ports.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // offset: the port minus the device's base port.
  virtual std::uint8_t Read(std::uint16_t offset) = 0;
  virtual void Write(std::uint16_t offset, std::uint8_t value) = 0;
  // Several writes to one port in a row, as a string output instruction
  // makes them; a device may take them at once.
  virtual void WriteBlock(std::uint16_t offset, const std::uint8_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Write(offset, values[i]);
  }
};

}  // namespace platform
