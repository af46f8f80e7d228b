// The Ctrl-Break check DOS makes at every console call, extended to the
// host's requests to end: a pending break ends the program with 255, a
// termination with 0.
#pragma once

namespace platform {

inline constexpr int kBreakExitCode = 255;

// Ends the program when a break or a termination is pending. Called at the
// start of every console operation and at every wait. Does nothing while
// the exit step runs.
void CheckPendingSignals();

// True once a break or a termination has asked the program to end, even
// after it was taken: the waits on the caller give up, so the exit step
// runs at once however the caller stalls.
bool EndRequested();

}  // namespace platform
