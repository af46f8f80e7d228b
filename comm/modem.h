// Modem control: hanging up, and probing the caller's terminal for ANSI.
#pragma once

namespace comm {

// Drops DTR and, if the carrier stays, sends the modem's hang-up command.
// Does nothing in a local session.
void DoorHangUp();

}  // namespace comm
