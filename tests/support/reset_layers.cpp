/*
 * Calls the layers' reset functions in a fixed order: the platform's PC, DOS and host parts, then
 * comm, console, term and session.
 */
#include "support/reset_layers.h"

#include "comm/comm_state.h"
#include "console/console_state.h"
#include "platform/dos/dos_reset.h"
#include "platform/host/host_reset.h"
#include "platform/pc/pc_reset.h"
#include "session/session_state.h"
#include "term/term_state.h"

namespace testing_support {

void ResetAllLayers() {
  platform::ResetPcLayer();
  platform::ResetDosLayer();
  platform::ResetHostLayer();
  comm::ResetComm();
  console::ResetConsole();
  term::ResetTerm();
  session::ResetSession();
}

}  // namespace testing_support
