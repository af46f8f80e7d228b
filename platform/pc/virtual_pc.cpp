#include "platform/pc/virtual_pc.h"

#include <cstdint>

#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/port_bus.h"

namespace platform {
namespace {

VirtualPc* machine = nullptr;
int com_irq[4] = {kComStandardIrq[0], kComStandardIrq[1], kComStandardIrq[2], kComStandardIrq[3]};
std::uint16_t last_service_tick = 0;
bool serviced_once = false;

// A UART's interrupt wire; its context is the port's index.
void RouteIrq(void* context, bool level) {
  const auto port_index = reinterpret_cast<std::intptr_t>(context);
  const int irq = WiredIrq(com_irq[port_index]);
  if (irq < 8) {
    machine->master.SetLine(irq, level);
  } else {
    machine->slave.SetLine(irq - 8, level);
  }
}

// Input from the links into the UARTs, output from the links to the host,
// and the interrupts that result. At a wait, output goes out once the
// caller's pending input is used up: the echo of a paste leaves in one
// write for all that was waiting, not one write a key (input the driver
// takes none of now, its ring full, is let go of before the door sleeps:
// FlushComLinks). True when a UART received anything.
bool ServiceLinks(ServicePoint point) {
  serviced_once = true;
  bool input = false;
  for (int i = 0; i < 4; ++i) {
    SerialLink* link = machine->links[i].get();
    if (!link) continue;
    if (point == ServicePoint::kBusy || !link->InputReady()) link->Flush();
    machine->com[i].ServiceTransmitter();
    if (!link->InputReady()) link->Fetch();  // a system call only when the last batch is used up
    // A FIFO at a time, as long as the driver takes them.
    bool received = false;
    for (int batch = 0; batch < 64 && link->InputReady(); ++batch) {
      if (!machine->com[i].ReceiveFromLink()) break;
      received = true;
      DeliverPendingInterrupts();
    }
    input = input || received;
  }
  DeliverPendingInterrupts();
  return input;
}

// The busy service, at most once per tick (the tick just read).
void ServiceAtTick(std::uint16_t tick) {
  if (machine == nullptr) return;
  if (serviced_once && tick == last_service_tick) {
    DeliverPendingInterrupts();
    return;
  }
  last_service_tick = tick;
  ServiceLinks(ServicePoint::kBusy);
}

void Attach(VirtualPc& pc) {
  AttachPorts(kMasterPicPort, 2, &pc.master);
  AttachPorts(kSlavePicPort, 2, &pc.slave);
  AttachPorts(CgaPorts::kBase, 3, &pc.cga);
  pc.master.Cascade(kCascadeLine, &pc.slave);
  ConnectInterruptController(&pc.master);
  SetTickHook(ServiceAtTick);
  for (int i = 0; i < 4; ++i) {
    AttachPorts(kComBase[i], 8, &pc.com[i]);
    pc.com[i].SetIrqOutput(RouteIrq, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
  }
}

void Detach(VirtualPc& pc) {
  SetTickHook(nullptr);
  ConnectInterruptController(nullptr);
  DetachPorts(&pc.master);
  DetachPorts(&pc.slave);
  DetachPorts(&pc.cga);
  for (Uart16550& uart : pc.com) DetachPorts(&uart);
}

}  // namespace

// ---- the machine ----

VirtualPc& ThePc() {
  if (machine == nullptr) {
    machine = new VirtualPc();
    Attach(*machine);
  }
  return *machine;
}

CgaPorts& TheCga() {
  return ThePc().cga;
}

void ResetVirtualPc() {
  ShutDownVirtualPc();
  ResetPortBus();
  for (int i = 0; i < 4; ++i) com_irq[i] = kComStandardIrq[i];
  serviced_once = false;
  last_service_tick = 0;
  ResetInterrupts();
  VideoSegment = kColorTextSegment;
  ThePc();
}

void ShutDownVirtualPc() {
  if (machine != nullptr) {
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
  pc.links[i] = std::move(link);
  pc.com[i].AttachLink(pc.links[i].get());
}

SerialLink* ComLink(int port) {
  if (port < 1 || port > 4 || machine == nullptr) return nullptr;
  return machine->links[port - 1].get();
}

void FlushComLinks() {
  if (machine == nullptr) return;
  for (auto& link : machine->links) {
    if (link) link->Flush();
  }
}

void DrainComLinks(int max_ms) {
  if (machine == nullptr) return;
  for (auto& link : machine->links) {
    if (link) link->Drain(max_ms);
  }
}

bool ServiceDevices(ServicePoint point) {
  if (machine == nullptr) return false;
  if (point == ServicePoint::kBusy) {
    ServiceAtTick(TickCountNoService());
    return false;
  }
  return ServiceLinks(point);
}

}  // namespace platform
