/*
 * Signal handlers set flags that ordinary code polls later, and put a byte in a pipe so that a
 * wait on its read end wakes. Each handler sets its flags before the wake, so whoever wakes finds
 * them set. Taking a signal clears its pending flag alone; the end request and the hang-up stay
 * until everything is cleared.
 */
#include "platform/host/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t termination_pending = 0;
volatile std::sig_atomic_t end_requested = 0;
volatile std::sig_atomic_t hang_up = 0;
// Written by the handlers, read by the idle wait: a signal that comes just
// before the wait begins still ends it.
int wake_pipe[2] = {-1, -1};

// Runs inside handlers, so it keeps to write(), which is async-signal-safe. When the pipe is full
// the byte is dropped, harmlessly: the read end is readable already.
void Wake() {
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &byte, 1);
  }
}

extern "C" void OnBreakSignal(int) {
  break_pending = 1;
  end_requested = 1;
  Wake();
}
extern "C" void OnTerminationSignal(int signal_number) {
  if (signal_number == SIGHUP) hang_up = 1;
  termination_pending = 1;
  end_requested = 1;
  Wake();
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  // SA_RESTART is not set, so a handled signal can end a blocking call early with EINTR.
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  static bool installed = false;  // once: the start installs them before the rest of the host
  if (installed) return;
  installed = true;
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    wake_pipe[0] = wake_pipe[1] = -1;
  Install(SIGINT, OnBreakSignal);
  Install(SIGTERM, OnTerminationSignal);
  Install(SIGHUP, OnTerminationSignal);
  Install(SIGPIPE, SIG_IGN);
  Install(SIGXFSZ, SIG_IGN);
}

void RaiseBreak() {
  break_pending = 1;
  end_requested = 1;
  Wake();
}

BorrowedFd SignalWakeDescriptor() {
  return BorrowedFd(wake_pipe[0]);
}

void DrainSignalWakes() {
  char bytes[64];
  if (wake_pipe[0] >= 0) {
    // The pipe is non-blocking: once it is empty, read fails and the loop ends instead of hanging.
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
  }
}

PendingSignal TakePendingSignal() {
  // With both pending, successive calls give kBreak, kTermination, then kNone.
  if (break_pending) {
    break_pending = 0;
    return PendingSignal::kBreak;
  }
  if (termination_pending) {
    termination_pending = 0;
    return PendingSignal::kTermination;
  }
  return PendingSignal::kNone;
}

bool EndSignalled() {
  return end_requested != 0;
}

bool TerminationPending() {
  return termination_pending != 0;
}

bool HangUpSignalled() {
  return hang_up != 0;
}

void ClearPendingSignals() {
  break_pending = 0;
  termination_pending = 0;
  end_requested = 0;
  hang_up = 0;
  DrainSignalWakes();
}

}  // namespace platform
