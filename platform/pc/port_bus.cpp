#include "platform/pc/port_bus.h"

#include <array>

#include "platform/pc/interrupts.h"

namespace platform {
namespace {

// The PC decodes ten address lines for its I/O devices: a flat table of the
// 1024 ports finds a port's device without a search.
constexpr std::size_t kPorts = 0x400;

struct Slot {
  PortDevice* device = nullptr;
  std::uint16_t base = 0;
};

std::array<Slot, kPorts> slots{};

std::uint64_t accesses = 0;

}  // namespace

void AttachPorts(std::uint16_t base, std::uint16_t count, PortDevice* device) {
  for (std::uint32_t port = base; port < static_cast<std::uint32_t>(base) + count && port < kPorts;
       ++port) {
    slots[port] = Slot{device, base};
  }
}

void DetachPorts(PortDevice* device) {
  for (Slot& slot : slots) {
    if (slot.device == device) slot = Slot{};
  }
}

void ResetPortBus() {
  slots.fill(Slot{});
  accesses = 0;
}

std::uint64_t PortAccessCount() {
  return accesses;
}

// Every port access is a boundary at which an interrupt may come in.
std::uint8_t PortIn(std::uint16_t port) {
  ++accesses;
  std::uint8_t value = 0xFF;
  if (port < kPorts) {
    const Slot& slot = slots[port];
    if (slot.device) value = slot.device->Read(static_cast<std::uint16_t>(port - slot.base));
  }
  DeliverPendingInterrupts();
  return value;
}

void PortOutBlock(std::uint16_t port, const std::uint8_t* values, std::size_t count) {
  accesses += count;
  if (port < kPorts) {
    const Slot& slot = slots[port];
    if (slot.device)
      slot.device->WriteBlock(static_cast<std::uint16_t>(port - slot.base), values, count);
  }
  DeliverPendingInterrupts();
}

void PortOut(std::uint16_t port, std::uint8_t value) {
  ++accesses;
  if (port < kPorts) {
    const Slot& slot = slots[port];
    if (slot.device) slot.device->Write(static_cast<std::uint16_t>(port - slot.base), value);
  }
  DeliverPendingInterrupts();
}

}  // namespace platform
