// The virtual PC's interrupts: a vector table of handlers, the CPU's
// interrupt flag, and delivery of the interrupt controllers' requests at the
// boundaries of platform calls (never in the middle of a door operation).
#pragma once

#include <cstdint>

namespace platform {

using InterruptHandler = void (*)();

InterruptHandler ReadInterruptVector(std::uint8_t vector);
void WriteInterruptVector(std::uint8_t vector, InterruptHandler handler);

void DisableInterrupts();
// Sets the flag; an interrupt that waits is delivered at once.
void EnableInterrupts();
bool InterruptsEnabled();

// Runs the handler of every interrupt the controllers let through while the
// flag is set.
void DeliverPendingInterrupts();

// Back to power-on: empty vectors, flag set (for tests).
void ResetInterrupts();

}  // namespace platform
