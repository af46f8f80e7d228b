#include "comm/modem.h"

#include "session/door_session.h"

namespace comm {

void DoorHangUp() {
  if (session::DoorSession.BaudRate == 0) return;
}

}  // namespace comm
