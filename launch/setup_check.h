// `--check`: the session as a start reads it, then the files the door will
// use and whether each will work, so every mistake shows before a caller
// meets it.
#pragma once

#include "launch/host_options.h"

namespace launch {

// Prints the session's Name=value lines, then DisclaimerFile=, DisagreeFile=
// and LogFile= as host paths; reports each problem in one message line, and
// gives the exit code: 1 when anything would fail, else 0.
int CheckTheSetup(const HostOptions& options);

}  // namespace launch
