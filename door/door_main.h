// The disclaimer session, the door's main program.
#pragma once

#include <string>

#include "door/door_start.h"
#include "session/door_session.h"
#include "session/outcome.h"

namespace door {

struct DoorOptions {
  door::StartOptions start;
  std::string log_name;  // empty: QUORVEL.LOG in the current folder
};

// How a run ended.
struct DoorResult {
  int exit_code = 0;
  session::Outcome outcome = session::Outcome::kNone;  // as the door noted it
  std::string answer;                                  // as the caller typed it
  std::string startup_error;                           // the message, when the start failed
  std::string runtime_error;                           // the message, when a file error ended it
  bool started = false;                                // the session got past its start
  session::DoorSessionRecord caller;                   // the session record as the run left it
  std::string bbs_type;                                // line 1's BBS-type word as written
};

// The door's main program; ends the program at its end.
void DoorMain(const DoorOptions& options);

// DoorMain as a program run: its end, the exit step and what was noted.
DoorResult RunDoor(const DoorOptions& options);

}  // namespace door
