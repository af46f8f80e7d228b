/*
 * Forgets the registered descriptors, terminal callbacks and signal flags; installed signal
 * handlers and their wake pipe stay.
 */
#include "platform/host/host_reset.h"

#include "platform/host/idle_wait.h"
#include "platform/host/shell_runner.h"
#include "platform/host/signals.h"

namespace platform {

void ResetHostLayer() {
  ResetIdleWait();
  SetTerminalHandover(BorrowedFd(), nullptr, nullptr);
  ClearPendingSignals();
}

}  // namespace platform
