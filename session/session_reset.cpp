/*
 * Resets the session by calling each part's own reset, then puts the drop-file notes back: handle
 * -1, none given, names empty.
 */
#include "session/session_reset.h"

#include "session/door_session.h"
#include "session/door_start.h"
#include "session/drop_files.h"
#include "session/outcome.h"
#include "session/read_config.h"

namespace session {

void ResetSession() {
  ResetDoorSession();
  ResetDoorStart();
  ResetOutcome();
  ResetConfiguredBbsType();
  Door32CommHandle = -1;
  Door32HandleGiven = false;
  DropFileName.clear();
  DropFileRead.clear();
}

}  // namespace session
