// `--check`: the session as a start reads it, then the files the door will
// use and whether each will work, so every mistake shows before a caller
// meets it.
#pragma once

#include "door/door_start.h"
#include "launch/host_options.h"

namespace launch {

// Prints the session's Name=value lines, then DisclaimerFile=, DisagreeFile=,
// LogFile= (and JournalFile=) as host paths; reports each problem in one
// message line (a caller with no name or no minutes too), then the notes;
// gives the exit code: 1 when anything would fail or leave the caller with
// nothing, else 0. request: the port a remote session's caller would be
// wired to, whose link is checked too.
int CheckTheSetup(const HostOptions& options, const door::PortRequest& request);

// After a start that failed (its message already out): the rest of the
// setup, so one run shows every mistake; always 1.
int CheckAfterAFailedStart(const HostOptions& options);

}  // namespace launch
