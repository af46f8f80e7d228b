// Opening and closing a door session.
#pragma once

namespace session {

enum class StartMode {
  kRun,    // a real start
  kCheck,  // read everything as a start does, print the session, end with 0
};
void SetStartMode(StartMode mode);
// What a check does after the session's report: looks at the rest of the
// setup and gives the exit code (none: 0).
void SetCheckOfTheRest(int (*check)());

// Sets the door session up: configuration, drop file or local logon, IRQ
// parameter, port, logon time, screen. Every failure ends the program.
void DoorStart();
// True once a run's DoorStart has set everything up (not in a check).
bool DoorStarted();

// The exit step DoorStart installs; runs once at every end of the program.
void DoorExit();

}  // namespace session
