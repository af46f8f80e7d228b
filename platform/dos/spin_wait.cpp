#include "platform/dos/spin_wait.h"

#include "platform/dos/break_check.h"
#include "platform/pc/clock.h"
#include "platform/pc/virtual_pc.h"

namespace platform {

void SpinWait() {
  CheckPendingSignals();  // every polling loop can be ended
  TheClock().Sleep(1);
  ServiceDevices(ServicePoint::kWait);  // a caller's XOFF or hang-up seen within the pause
}

}  // namespace platform
