/*
 * Defines the driver's single record; resetting it touches no hardware port.
 */
#include "comm/comm_state.h"

namespace comm {

ComDriverState ComDriver;

void ResetComm() {
  ComDriver = {};
}

}  // namespace comm
