#include "platform/dos/spin_wait.h"

#include "platform/dos/break_check.h"
#include "platform/dos/console.h"
#include "platform/pc/software_interrupts.h"

namespace platform {

void SpinWait() {
  CheckPendingSignals();               // every polling loop can be ended
  TheConsole().RefreshWithinAFrame();  // a long wait shows the sysop what was written
  TheInterruptEnvironment().IdleWhilePolling();
}

}  // namespace platform
