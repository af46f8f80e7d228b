#include "platform/pc/interrupts.h"

#include <array>

#include "platform/pc/pic8259.h"

namespace platform {
namespace {

std::array<InterruptHandler, 256> vectors{};
bool interrupt_flag = true;
bool delivering = false;
Pic8259* controller = nullptr;

}  // namespace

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

void ConnectInterruptController(Pic8259* pic) {
  controller = pic;
}

void DeliverPendingInterrupts() {
  if (!interrupt_flag || delivering || controller == nullptr) return;
  if (!controller->Requesting()) return;  // the usual case, at every port access
  delivering = true;
  // Bounded, so a device that keeps its line up cannot hang the door.
  for (int guard = 0; guard < 64; ++guard) {
    const std::optional<std::uint8_t> vector = controller->AcknowledgeInterrupt();
    if (!vector) break;
    InterruptHandler handler = vectors[*vector];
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

}  // namespace platform
