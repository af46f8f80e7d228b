/*
 * Defines the run's state record; assigning fresh records restores every default.
 */
#include "session/session_state.h"

#include "session/door_session.h"

namespace session {

SessionState Session;

void ResetSession() {
  DoorSession = {};
  Session = {};
}

}  // namespace session
