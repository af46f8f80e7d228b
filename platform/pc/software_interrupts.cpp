/*
 * Passes each software interrupt, registers by reference, to the one environment installed; only a
 * bare pointer is kept, so the installed object must outlive its use.
 */
#include "platform/pc/software_interrupts.h"

#include "platform/pc/installed.h"

namespace platform {
namespace {

InterruptEnvironment* current = nullptr;

}  // namespace

InterruptEnvironment& TheInterruptEnvironment() {
  return Installed(current, "interrupt environment");
}

void UseInterruptEnvironment(InterruptEnvironment* environment) {
  current = environment;
}

void CallInterrupt(std::uint8_t number, Registers& registers) {
  TheInterruptEnvironment().Interrupt(number, registers);
}

}  // namespace platform
