// Host signals as the door sees them: SIGINT is the sysop's Ctrl-Break,
// SIGTERM and SIGHUP ask for a clean end, SIGPIPE is ignored (a broken link
// reads as a lost carrier instead).
#pragma once

namespace platform {

inline constexpr int kBreakExitCode = 255;

void InstallSignalHandlers();

// Marks a Ctrl-Break typed at the sysop's keyboard.
void RaiseBreak();

// Ends the program when a break (exit code 255) or a termination signal
// (exit code 0) is pending. Called at the start of every console operation
// and at every wait. Does nothing while the exit step runs.
void CheckPendingSignals();

// True once a break or a termination has asked the program to end, even
// after it was taken: the waits on the caller give up, so the exit step
// runs at once however the caller stalls.
bool EndRequested();

// Forgets pending signals (for tests that run whole programs in-process).
void ClearPendingSignals();

}  // namespace platform
