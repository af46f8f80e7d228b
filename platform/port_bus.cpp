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

const PortRange* Find(std::uint16_t port) {
  for (const PortRange& r : Ranges()) {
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

std::uint8_t PortIn(std::uint16_t port) {
  const PortRange* r = Find(port);
  return r ? r->device->Read(static_cast<std::uint16_t>(port - r->base)) : 0xFF;
}

void PortOut(std::uint16_t port, std::uint8_t value) {
  if (const PortRange* r = Find(port))
    r->device->Write(static_cast<std::uint16_t>(port - r->base), value);
}

}  // namespace platform
