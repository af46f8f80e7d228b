#include "platform/host/shell_runner.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

BorrowedFd sysop_terminal;
void (*give_up_terminal)() = nullptr;
void (*take_back_terminal)() = nullptr;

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
    pid_t pid = fork();
    if (pid == 0) {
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
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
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
