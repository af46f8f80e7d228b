// The virtual PC's I/O port bus: PortIn and PortOut reach the device that
// owns the port; a port with no device reads FFh and ignores writes.
#pragma once

#include <cstdint>

#include "platform/pc/port_device.h"

namespace platform {

void AttachPorts(std::uint16_t base, std::uint16_t count, PortDevice* device);
void DetachPorts(PortDevice* device);

std::uint8_t PortIn(std::uint16_t port);
// How many port accesses there have been (for tests that check none are made).
std::uint64_t PortAccessCount();
// No devices and no accesses counted (for tests).
void ResetPortBus();
void PortOut(std::uint16_t port, std::uint8_t value);

}  // namespace platform
