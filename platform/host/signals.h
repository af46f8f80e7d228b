// Host signals as the programs see them: SIGINT is the sysop's Ctrl-Break,
// SIGTERM and SIGHUP ask for a clean end, SIGPIPE is ignored (a broken link
// reads as a lost carrier instead) and SIGXFSZ too (a write past the file
// size limit fails as on a full disk). The handlers only note what came;
// the DOS layer's checks act on it.
#pragma once

#include "platform/host/unique_fd.h"

namespace platform {

void InstallSignalHandlers();

// Marks a Ctrl-Break typed at the sysop's keyboard.
void RaiseBreak();

// Readable once a signal came (or a break was raised) since the last drain,
// for a wait that must not sleep through one that came just before it.
BorrowedFd SignalWakeDescriptor();
void DrainSignalWakes();

enum class PendingSignal { kNone, kBreak, kTermination };
// The signal waiting to be acted on (a break before a termination), taken.
PendingSignal TakePendingSignal();

// True once a break or a termination has asked the program to end, even
// after it was taken.
bool EndSignalled();
// True once SIGHUP came: whoever sent it (the board, a pty's close) says
// the caller is gone.
bool HangUpSignalled();

// True while a termination (SIGTERM, SIGHUP) waits to be acted on.
bool TerminationPending();

// Forgets pending signals (for tests that run whole programs in-process).
void ClearPendingSignals();

}  // namespace platform
