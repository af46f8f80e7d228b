/*
 * Drops input already waiting, sends the probe and judges by the first byte back.
 */
#include "term/ansi_probe.h"

#include "comm/modem.h"
#include "comm/uart.h"
#include "session/door_session.h"
#include "term/door_output.h"

namespace term {

bool DetectAnsi() {
  if (!session::IsRemote()) return true;
  while (comm::ComCarrier() && comm::ComCharReady()) comm::ComGetChar();
  DoorWrite(kAnsiProbe);
  const std::int16_t first = comm::WaitRemoteChar(session::DoorSession.BaudRate < 2400 ? 6 : 3);
  if (first != 27) return false;
  // Swallows the rest of the report, which DoorGetKey would otherwise return as keystrokes.
  while (comm::ComCarrier() && comm::WaitRemoteChar(1) != -1) {
  }
  return true;
}

}  // namespace term
