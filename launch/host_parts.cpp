/*
 * Points the platform layer at the host's clock, interrupt environment and program runner, then
 * installs the signal handlers; RunDoor does this before it sets the command line or makes the
 * console.
 */
#include "launch/host_parts.h"

#include "platform/dos/dos_services.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_environment.h"
#include "platform/host/shell_runner.h"
#include "platform/host/signals.h"
#include "platform/pc/clock.h"
#include "platform/pc/software_interrupts.h"

namespace launch {

void InstallHostParts() {
  platform::UseClock(&platform::HostClock());
  platform::UseInterruptEnvironment(&platform::HostInterruptEnvironment());
  platform::UseProgramRunner(&platform::HostProgramRunner());
  platform::InstallSignalHandlers();
}

}  // namespace launch
