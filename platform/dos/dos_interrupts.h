// The software interrupts the door makes, answered by the environment in
// use: the host's unless a test installed a simulated PC.
#pragma once

#include <cstdint>

#include "platform/dos/interrupt_environment.h"

namespace platform {

InterruptEnvironment& TheInterruptEnvironment();
void UseInterruptEnvironment(InterruptEnvironment* environment);  // nullptr: the host

void CallInterrupt(std::uint8_t number, Registers& registers);

}  // namespace platform
