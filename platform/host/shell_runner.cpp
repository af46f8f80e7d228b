#include "platform/host/shell_runner.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/signals.h"

namespace platform {
namespace {

BorrowedFd sysop_terminal;
void (*give_up_terminal)() = nullptr;
void (*take_back_terminal)() = nullptr;

// How long a shell is given to go once the door is asked to end.
constexpr int kShellGraceMs = 1000;

// The shell runs as a job of its own on the sysop's terminal (its own
// process group, in the foreground), so a hang-up can be sent to it and to
// whatever it started, and to nothing of the board's. That needs the door
// in the terminal's foreground; elsewhere the shell stays in its group.
bool CanRunAsAJob() {
  return tcgetpgrp(sysop_terminal.get()) == getpgrp();
}

bool GiveTheTerminalTo(pid_t group) {
  // The door is a background group for a moment: that change must not stop it.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTTOU, &ignore, &old);
  const bool given = tcsetpgrp(sysop_terminal.get(), group) == 0;
  sigaction(SIGTTOU, &old, nullptr);
  return given;
}

// Waits for the shell. A SIGTERM or SIGHUP to the door, from a board that
// wants the node back, hangs the shell's job up: it is given a second, then
// killed.
void WaitForShell(pid_t pid, bool own_group) {
  int status = 0;
  // A poll rather than a blocking wait, so a signal that comes just before
  // the wait is not missed; the pause ends at once when one comes.
  while (!TerminationPending()) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    usleep(50'000);
  }
  auto send = [&](int signal_number) {
    if (own_group) killpg(pid, signal_number);
    kill(pid, signal_number);
  };
  send(SIGHUP);
  send(SIGCONT);
  for (int waited = 0; waited < kShellGraceMs; waited += 10) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(10'000);
  }
  send(SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void CloseFrom(int lowest) {
  if (syscall(SYS_close_range, lowest, ~0U, 0) == 0) return;
  const long most = sysconf(_SC_OPEN_MAX);
  for (long fd = lowest; fd < (most > 0 ? most : 1024); ++fd) close(static_cast<int>(fd));
}

class ShellRunner : public ProgramRunner {
 public:
  void Run(const std::string& program) override {
    if (!sysop_terminal.valid()) return;
    if (give_up_terminal) give_up_terminal();
    // As a DOS program waits for its child, the door ignores the keyboard's
    // signals while the interpreter runs; the child gets them as usual.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    const bool own_group = CanRunAsAJob();
    pid_t pid = fork();
    if (pid == 0) {
      if (own_group) {  // both sides make the change, so neither waits for the other
        setpgid(0, 0);
        GiveTheTerminalTo(getpid());
      }
      // The child has the sysop's terminal and nothing else of the door's:
      // no descriptor of the caller's link reaches the shell.
      const int tty = sysop_terminal.get();
      if (dup2(tty, 0) < 0 || dup2(tty, 1) < 0 || dup2(tty, 2) < 0) _exit(127);
      CloseFrom(3);
      signal(SIGINT, SIG_DFL);
      signal(SIGQUIT, SIG_DFL);
      signal(SIGPIPE, SIG_DFL);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid > 0) {
      if (own_group) {
        setpgid(pid, pid);
        GiveTheTerminalTo(pid);
      }
      WaitForShell(pid, own_group);
      if (own_group) GiveTheTerminalTo(getpgrp());
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (take_back_terminal) take_back_terminal();
  }
};

}  // namespace

ProgramRunner& HostProgramRunner() {
  static ShellRunner runner;
  return runner;
}

void SetTerminalHandover(BorrowedFd terminal, void (*give_up)(), void (*take_back)()) {
  sysop_terminal = terminal;
  give_up_terminal = give_up;
  take_back_terminal = take_back;
}

}  // namespace platform
