#include "platform/dos/dos_services.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"

namespace platform {
namespace {

void (*give_up_terminal)() = nullptr;
void (*take_back_terminal)() = nullptr;

class HostProgramRunner : public ProgramRunner {
 public:
  void Run(const std::string& program) override {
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

HostProgramRunner host_runner;
ProgramRunner* runner = &host_runner;

}  // namespace

int GetCurrentDrive() {
  return 2;
}

void SelectDrive(int) {}

std::string GetCurrentDirectory() {
  char path[PATH_MAX];
  if (getcwd(path, sizeof path) == nullptr) return "/";
  return path;
}

int ChangeDirectory(const std::string& path) {
  std::string host = MapDosName(path);
  if (host.empty() || chdir(host.c_str()) != 0) {
    return errno == ENOENT ? kPathNotFound : DosErrorFromErrno(errno, false);
  }
  return kNoError;
}

std::string CommandInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/bin/sh";
}

ProgramRunner& TheProgramRunner() {
  return *runner;
}

void UseProgramRunner(ProgramRunner* r) {
  runner = r ? r : &host_runner;
}

void SetTerminalHandover(void (*give_up)(), void (*take_back)()) {
  give_up_terminal = give_up;
  take_back_terminal = take_back;
}

}  // namespace platform
