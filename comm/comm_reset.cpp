/*
 * Puts the UART driver's state back to defaults, writing to no port.
 */
#include "comm/comm_reset.h"

#include "comm/uart.h"

namespace comm {

void ResetComm() {
  ResetComDriver();
}

}  // namespace comm
