#include "platform/host/signals.h"

#include <csignal>

#include "platform/dos/program_end.h"

namespace platform {
namespace {

volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t termination_pending = 0;
volatile std::sig_atomic_t end_requested = 0;

extern "C" void OnBreakSignal(int) {
  break_pending = 1;
  end_requested = 1;
}
extern "C" void OnTerminationSignal(int) {
  termination_pending = 1;
  end_requested = 1;
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  Install(SIGINT, OnBreakSignal);
  Install(SIGTERM, OnTerminationSignal);
  Install(SIGHUP, OnTerminationSignal);
  Install(SIGPIPE, SIG_IGN);
  // A file-size limit is a write that fails, as a full disk is.
  Install(SIGXFSZ, SIG_IGN);
}

void RaiseBreak() {
  break_pending = 1;
  end_requested = 1;
}

bool EndRequested() {
  return end_requested != 0;
}

void CheckPendingSignals() {
  if (ExitStepRunning()) return;
  if (break_pending) {
    break_pending = 0;
    EndProgram(kBreakExitCode);
  }
  if (termination_pending) {
    termination_pending = 0;
    EndProgram(0);
  }
}

void ClearPendingSignals() {
  break_pending = 0;
  termination_pending = 0;
  end_requested = 0;
}

}  // namespace platform
