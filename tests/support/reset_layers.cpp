#include "support/reset_layers.h"

#include "comm/comm_reset.h"
#include "console/console_reset.h"
#include "platform/dos/dos_reset.h"
#include "platform/host/host_reset.h"
#include "platform/pc/pc_reset.h"
#include "session/session_reset.h"
#include "term/term_reset.h"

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
