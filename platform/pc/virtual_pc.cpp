#include "platform/pc/virtual_pc.h"

#include <array>

#include "platform/dos/clock.h"
#include "platform/dos/dos_interrupts.h"
#include "platform/pc/interrupts.h"

namespace platform {
namespace {

std::array<InterruptHandler, 256> vectors{};
bool interrupt_flag = true;
bool delivering = false;

VirtualPc* machine = nullptr;
int com_irq[4] = {4, 3, 4, 3};
std::uint16_t last_service_tick = 0;
bool serviced_once = false;

void RouteIrq(int port_index, bool level) {
  int irq = com_irq[port_index];
  if (irq < 8) {
    machine->master.SetLine(irq, level);
  } else {
    machine->slave.SetLine(irq - 8, level);
  }
}

void Attach(VirtualPc& pc) {
  AttachPorts(0x20, 2, &pc.master);
  AttachPorts(0xA0, 2, &pc.slave);
  for (int i = 0; i < 4; ++i) {
    AttachPorts(kComBase[i], 8, &pc.com[i]);
    pc.com[i].SetIrqOutput([i](bool level) { RouteIrq(i, level); });
  }
}

void Detach(VirtualPc& pc) {
  DetachPorts(&pc.master);
  DetachPorts(&pc.slave);
  for (Uart16550& uart : pc.com) DetachPorts(&uart);
}

}  // namespace

// ---- interrupts ----

InterruptHandler ReadInterruptVector(std::uint8_t vector) {
  return vectors[vector];
}

void WriteInterruptVector(std::uint8_t vector, InterruptHandler handler) {
  vectors[vector] = handler;
}

void DisableInterrupts() {
  interrupt_flag = false;
}

void EnableInterrupts() {
  interrupt_flag = true;
  DeliverPendingInterrupts();
}

bool InterruptsEnabled() {
  return interrupt_flag;
}

void DeliverPendingInterrupts() {
  if (!interrupt_flag || delivering || machine == nullptr) return;
  if (!machine->slave.Requesting() && !machine->master.Requesting()) return;
  delivering = true;
  // Bounded, so a device that keeps its line up cannot hang the door.
  for (int guard = 0; guard < 64; ++guard) {
    // The second controller's output is the first one's line 2.
    machine->master.SetLine(2, machine->slave.Pending().has_value());
    std::optional<int> line = machine->master.Pending();
    if (!line) break;
    std::uint8_t vector;
    if (*line == 2) {
      std::optional<int> slave_line = machine->slave.Pending();
      if (!slave_line) break;
      machine->slave.Acknowledge(*slave_line);
      machine->master.Acknowledge(2);
      vector = static_cast<std::uint8_t>(machine->slave.vector_base() + *slave_line);
    } else {
      machine->master.Acknowledge(*line);
      vector = static_cast<std::uint8_t>(machine->master.vector_base() + *line);
    }
    InterruptHandler handler = vectors[vector];
    interrupt_flag = false;  // the CPU clears IF on entry; IRET sets it again
    if (handler) handler();
    interrupt_flag = true;
    if (!handler) break;  // nobody ends that interrupt: it stays in service
  }
  delivering = false;
}

void ResetInterrupts() {
  vectors.fill(nullptr);
  interrupt_flag = true;
  delivering = false;
}

// ---- the machine ----

VirtualPc& ThePc() {
  if (machine == nullptr) {
    machine = new VirtualPc();
    Attach(*machine);
  }
  return *machine;
}

void ResetVirtualPc() {
  ShutDownVirtualPc();
  for (int i = 0; i < 4; ++i) com_irq[i] = kComStandardIrq[i];
  serviced_once = false;
  ResetInterrupts();
  ThePc();
}

void ShutDownVirtualPc() {
  if (machine != nullptr) {
    for (auto& link : machine->links) {
      if (link && link->WakeDescriptor() >= 0) RemoveWakeDescriptor(link->WakeDescriptor());
    }
    Detach(*machine);
    delete machine;
    machine = nullptr;
  }
}

void ConnectComPort(int port, int irq, std::unique_ptr<SerialLink> link) {
  VirtualPc& pc = ThePc();
  const int i = port - 1;
  if (i < 0 || i > 3) return;
  com_irq[i] = irq;
  if (pc.links[i] && pc.links[i]->WakeDescriptor() >= 0) {
    RemoveWakeDescriptor(pc.links[i]->WakeDescriptor());
  }
  pc.links[i] = std::move(link);
  pc.com[i].AttachLink(pc.links[i].get());
  if (pc.links[i] && pc.links[i]->WakeDescriptor() >= 0)
    AddWakeDescriptor(pc.links[i]->WakeDescriptor());
}

SerialLink* ComLink(int port) {
  if (port < 1 || port > 4 || machine == nullptr) return nullptr;
  return machine->links[port - 1].get();
}

void ServiceDevices(ServicePoint point) {
  if (machine == nullptr) return;
  if (point == ServicePoint::kBusy) {
    const std::uint16_t tick = TickCountNoService();
    if (serviced_once && tick == last_service_tick) {
      DeliverPendingInterrupts();
      return;
    }
    last_service_tick = tick;
  }
  serviced_once = true;
  for (int i = 0; i < 4; ++i) {
    SerialLink* link = machine->links[i].get();
    if (!link) continue;
    link->Flush();
    if (!link->InputReady()) link->Fetch();  // a system call only when the last batch is used up
    // A FIFO at a time, as long as the driver takes them.
    for (int batch = 0; batch < 64 && link->InputReady(); ++batch) {
      if (!machine->com[i].ReceiveFromLink()) break;
      DeliverPendingInterrupts();
    }
  }
  DeliverPendingInterrupts();
}

}  // namespace platform
