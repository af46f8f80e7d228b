/*
 * Clears process-wide state that outlives a single run, such as the stored runtime error and the
 * time already waited for locks, which would otherwise carry over into the next test.
 */
#include "platform/dos/dos_reset.h"

#include "platform/dos/command_line.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/multitasker.h"
#include "platform/dos/program_end.h"
#include "platform/dos/shared_append.h"

namespace platform {

void ResetDosLayer() {
  UseProgramRunner(nullptr);
  MultitaskerKind = kNoMultitasker;
  SetCommandLine({});
  InstallExitStep(nullptr);
  TheConsole().Reset(nullptr);
  ForgetRuntimeError();
  ResetLockWaitBound();
}

}  // namespace platform
