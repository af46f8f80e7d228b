/*
 * Passes one millisecond of a busy wait, then services the devices.
 */
#include "platform/spin_wait.h"

#include "platform/clock.h"
#include "platform/virtual_pc.h"

namespace platform {

void SpinWait() {
  TheClock().Sleep(1);
  ServiceDevices(ServicePoint::kBusy);
}

}  // namespace platform
