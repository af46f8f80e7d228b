/*
 * Looks up the environment at every interrupt, so an exchange takes effect with the next call; the
 * installed one is held by plain pointer and must outlive its use.
 */
#include "platform/dos/dos_interrupts.h"

#include "platform/host/host_environment.h"

namespace platform {
namespace {

InterruptEnvironment* current = nullptr;

}  // namespace

InterruptEnvironment& TheInterruptEnvironment() {
  return current ? *current : HostInterruptEnvironment();
}

void UseInterruptEnvironment(InterruptEnvironment* environment) {
  current = environment;
}

void CallInterrupt(std::uint8_t number, Registers& registers) {
  TheInterruptEnvironment().Interrupt(number, registers);
}

}  // namespace platform
