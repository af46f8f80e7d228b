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
// The values written to one port one after another (as REP OUTSB does),
// with interrupts delivered after the last.
void PortOutBlock(std::uint16_t port, const std::uint8_t* values, std::size_t count);

}  // namespace platform
