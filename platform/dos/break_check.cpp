/*
 * Turns a pending host signal into the end of the program; neither ending case has a break because
 * EndProgram does not return.
 */
#include "platform/dos/break_check.h"

#include "platform/dos/program_end.h"
#include "platform/host/signals.h"

namespace platform {

void CheckPendingSignals() {
  if (ExitStepRunning()) return;
  switch (TakePendingSignal()) {
    case PendingSignal::kBreak:
      EndProgram(kBreakExitCode);
    case PendingSignal::kTermination:
      EndProgram(0);
    case PendingSignal::kNone:
      return;
  }
}

bool EndRequested() {
  return EndSignalled();
}

}  // namespace platform
