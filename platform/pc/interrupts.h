// The virtual PC's interrupts: a vector table of handlers, the CPU's
// interrupt flag, and delivery of the interrupt controllers' requests at the
// boundaries of platform calls (never in the middle of a door operation).
#pragma once

#include <cstdint>

namespace platform {

class Pic8259;

using InterruptHandler = void (*)();

InterruptHandler ReadInterruptVector(std::uint8_t vector);
void WriteInterruptVector(std::uint8_t vector, InterruptHandler handler);

void DisableInterrupts();
// Sets the flag; an interrupt that waits is delivered at once.
void EnableInterrupts();

// The controller whose output is the CPU's interrupt line (nullptr: none).
void ConnectInterruptController(Pic8259* controller);

// Runs the handler of every interrupt the controller lets through while the
// flag is set.
void DeliverPendingInterrupts();

// Back to power-on: empty vectors, flag set (for tests).
void ResetInterrupts();

}  // namespace platform
