#include "platform/pc/software_interrupts.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

InterruptEnvironment* current = nullptr;

}  // namespace

InterruptEnvironment& TheInterruptEnvironment() {
  if (current == nullptr) {
    std::fputs("no interrupt environment installed\n", stderr);
    std::abort();
  }
  return *current;
}

void UseInterruptEnvironment(InterruptEnvironment* environment) {
  current = environment;
}

void CallInterrupt(std::uint8_t number, Registers& registers) {
  TheInterruptEnvironment().Interrupt(number, registers);
}

}  // namespace platform
