// What the start and the run note beside the session record, one record
// for the whole run; ResetSession puts it and DoorSession back (for tests
// that run several sessions).
#pragma once

#include <string>

#include "session/outcome.h"

namespace session {

// How the run ended, as it noted it on its way (for its end and the
// journal): the first end noted, the answer as typed, the start-up error.
struct RunNotes {
  Outcome outcome = Outcome::kNone;
  std::string answer;
  std::string startup_error;
  bool operator==(const RunNotes&) const = default;
};

struct SessionState {
  // DoorStart got through.
  bool started = false;
  // Line 1's BBS-type word as the configuration writes it.
  std::string configured_bbs_type;
  // The name of the drop file in DropPath when the board gave it another
  // name than the format's own (a --drop that names the file,
  // DORINFO<N>.DEF); empty: the format's own name.
  std::string DropFileName;
  // The host path of the drop file that was read, for messages; empty before.
  std::string DropFileRead;
  // The comm or socket handle of a DOOR32.SYS (its line 2), -1 for none;
  // Door32HandleGiven when a DOOR32.SYS of a remote caller named one, usable
  // or not.
  int Door32CommHandle = -1;
  bool Door32HandleGiven = false;
  RunNotes noted;
  bool operator==(const SessionState&) const = default;
};

extern SessionState Session;

void ResetSession();

}  // namespace session
