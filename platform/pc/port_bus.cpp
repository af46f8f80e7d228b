#include "platform/pc/port_bus.h"

#include <array>
#include <cstdlib>

#include "platform/pc/interrupts.h"

namespace platform {
namespace {

// The PC decodes ten address lines for its I/O devices: a flat table of the
// 1024 ports finds a port's device without a search. Each port holds the
// number of the range it belongs to (0: none), a byte rather than a pointer,
// so the table takes one page of memory instead of four.
constexpr std::size_t kPorts = 0x400;
constexpr std::size_t kRanges = 16;  // the PC's own devices take seven

struct Range {
  PortDevice* device = nullptr;
  std::uint16_t base = 0;
};

std::array<std::uint8_t, kPorts> range_of_port{};
std::array<Range, kRanges> ranges{};  // ranges[0] stays empty

// A range's number for the device at base: its own, else one no port uses.
std::uint8_t RangeFor(PortDevice* device, std::uint16_t base) {
  for (std::size_t i = 1; i < kRanges; ++i) {
    if (ranges[i].device == device && ranges[i].base == base) return static_cast<std::uint8_t>(i);
  }
  std::array<bool, kRanges> used{};
  for (std::uint8_t number : range_of_port) used[number] = true;
  for (std::size_t i = 1; i < kRanges; ++i) {
    if (!used[i]) {
      ranges[i] = Range{device, base};
      return static_cast<std::uint8_t>(i);
    }
  }
  std::abort();  // more devices than a PC has slots for
}

std::uint64_t accesses = 0;

}  // namespace

void AttachPorts(std::uint16_t base, std::uint16_t count, PortDevice* device) {
  const std::uint8_t number = RangeFor(device, base);
  for (std::uint32_t port = base; port < static_cast<std::uint32_t>(base) + count && port < kPorts;
       ++port) {
    range_of_port[port] = number;
  }
}

void DetachPorts(PortDevice* device) {
  for (std::uint8_t& number : range_of_port) {
    if (ranges[number].device == device) number = 0;
  }
  for (std::size_t i = 1; i < kRanges; ++i) {
    if (ranges[i].device == device) ranges[i] = Range{};
  }
}

void ResetPortBus() {
  range_of_port.fill(0);
  ranges.fill(Range{});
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
    const Range& range = ranges[range_of_port[port]];
    if (range.device) value = range.device->Read(static_cast<std::uint16_t>(port - range.base));
  }
  DeliverPendingInterrupts();
  return value;
}

void PortOutBlock(std::uint16_t port, const std::uint8_t* values, std::size_t count) {
  accesses += count;
  if (port < kPorts) {
    const Range& range = ranges[range_of_port[port]];
    if (range.device)
      range.device->WriteBlock(static_cast<std::uint16_t>(port - range.base), values, count);
  }
  DeliverPendingInterrupts();
}

void PortOut(std::uint16_t port, std::uint8_t value) {
  ++accesses;
  if (port < kPorts) {
    const Range& range = ranges[range_of_port[port]];
    if (range.device) range.device->Write(static_cast<std::uint16_t>(port - range.base), value);
  }
  DeliverPendingInterrupts();
}

}  // namespace platform
