// The rest of `--check`: after the session's report, the files the door will
// use and whether each will work, so every mistake shows before a caller
// meets it.
#pragma once

#include "door/host_options.h"

namespace door {

// The options the check looks at (the log, the caller's link).
void SetCheckOptions(const HostOptions& options);

// Prints DisclaimerFile=, DisagreeFile= and LogFile= as host paths, reports
// each problem in one message line, and gives the exit code: 1 when
// anything would fail, else 0.
int CheckTheRestOfTheSetup();

}  // namespace door
