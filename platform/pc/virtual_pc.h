// The small PC the door's drivers run on: the two interrupt controllers, the
// four serial ports and the CGA's ports on the port bus, with the links that
// carry each serial port's line on the host.
#pragma once

#include <memory>
#include <string>

#include "platform/pc/cga_ports.h"
#include "platform/pc/pc_wiring.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/screen_memory.h"
#include "platform/pc/serial_link.h"
#include "platform/pc/uart16550.h"

namespace platform {

struct VirtualPc {
  Pic8259 master{kMasterVectorBase, 0xB8};  // the BIOS's masks
  Pic8259 slave{kSlaveVectorBase, 0x8D};
  Uart16550 com[4];
  CgaPorts cga;
  std::unique_ptr<SerialLink> links[4];
};

// The machine, its devices attached to the port bus at first use.
VirtualPc& ThePc();
// Back to power-on with no links: the machine, the port bus, the vectors and
// the interrupt flag, the CGA's log and the video segment (for tests).
void ResetVirtualPc();
// Switches the machine off at the program's end: each link sends what it
// still holds and closes.
void ShutDownVirtualPc();

// Wires COM port (1 to 4) to its host link and its UART's interrupt output
// to IRQ line irq (0 to 15) of the controllers.
void ConnectComPort(int port, int irq, std::unique_ptr<SerialLink> link);
SerialLink* ComLink(int port);

// The machine's CGA ports.
CgaPorts& TheCga();

enum class ServicePoint {
  kWait,  // the door waits: fetch input and flush output now
  kBusy,  // the door is busy: at most once per tick
};
// Moves input from the links into the UARTs, output from the links to the
// host, and delivers the interrupts that result. At a wait, true when a
// UART received the callers' input (the door has work: no sleep).
bool ServiceDevices(ServicePoint point);
// Pushes what the links hold out, without waiting: before the door sleeps,
// so that input the driver has no room for holds no output back.
void FlushComLinks();
// Sends what the links hold, waiting up to max_ms for each to take it: before
// the door stops serving them for a while (the shell).
void DrainComLinks(int max_ms);

}  // namespace platform
