/*
 * Routes port reads and writes to devices through a list of attached ranges, searched in order of
 * attachment, so the earliest range wins where two overlap. Devices are borrowed and must be
 * detached before they are destroyed.
 */
#include "platform/port_bus.h"

#include <algorithm>
#include <vector>

#include "platform/interrupts.h"
#include "platform/virtual_pc.h"

namespace platform {
namespace {

struct PortRange {
  std::uint16_t base;
  std::uint16_t count;
  PortDevice* device;
};

std::vector<PortRange>& Ranges() {
  static std::vector<PortRange> ranges;
  return ranges;
}

std::uint64_t accesses = 0;

const PortRange* Find(std::uint16_t port) {
  // Counted before the search, so accesses to ports without a device count too.
  ++accesses;
  for (const PortRange& r : Ranges()) {
    // The sum is computed as int and cannot wrap at 16 bits; base 3F8h with count 8 matches 3F8h
    // to 3FFh.
    if (port >= r.base && port < r.base + r.count) return &r;
  }
  return nullptr;
}

}  // namespace

void AttachPorts(std::uint16_t base, std::uint16_t count, PortDevice* device) {
  Ranges().push_back({base, count, device});
}

void DetachPorts(PortDevice* device) {
  auto& ranges = Ranges();
  ranges.erase(std::remove_if(ranges.begin(), ranges.end(),
                              [device](const PortRange& r) { return r.device == device; }),
               ranges.end());
}

std::uint64_t PortAccessCount() { return accesses; }

// Every port access is a boundary at which an interrupt may come in.
std::uint8_t PortIn(std::uint16_t port) {
  const PortRange* r = Find(port);
  // Read before interrupts are delivered, so a handler's own port accesses cannot alter this
  // result.
  const std::uint8_t value = r ? r->device->Read(static_cast<std::uint16_t>(port - r->base)) : 0xFF;
  DeliverPendingInterrupts();
  return value;
}

void PortOut(std::uint16_t port, std::uint8_t value) {
  if (const PortRange* r = Find(port)) {
    r->device->Write(static_cast<std::uint16_t>(port - r->base), value);
  }
  DeliverPendingInterrupts();
}

}  // namespace platform
