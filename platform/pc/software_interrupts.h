// The software interrupts the door makes (INT n), answered by the
// environment installed: the host in the programs, a simulated PC in tests.
#pragma once

#include <cstdint>

#include "platform/pc/interrupt_environment.h"

namespace platform {

InterruptEnvironment& TheInterruptEnvironment();
void UseInterruptEnvironment(InterruptEnvironment* environment);

void CallInterrupt(std::uint8_t number, Registers& registers);

}  // namespace platform
