/*
 * Probes try a system facility for real and turn the attempt into a yes or no. Those that would
 * alter the process itself, by its session, mounts or file limit, run in a forked child whose exit
 * status carries the answer. The line speed probe stays in the caller, since it just opens a
 * terminal pair and closes it again. A failed fork counts as false.
 */
#include "support/emulator_limits.h"

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/line_speed.h"

namespace testing_support {
namespace {

// Runs `probe` in a child process: true when it exits 0.
template <typename Probe>
bool InAChild(Probe probe) {
  // The child leaves through _exit, so the parent's exit handlers and buffered output do not run a
  // second time in it. Death by a signal fails WIFEXITED and gives false.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(probe() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool ProcStatShowsTheControllingTerminal() {
  return InAChild([] {
    int master = -1, slave = -1;
    // TIOCSCTTY needs a session leader that has no controlling terminal yet, hence setsid first.
    if (setsid() < 0 || openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    if (ioctl(slave, TIOCSCTTY, 0) != 0) return false;
    FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat) return false;
    // The seventh field, after the name in parentheses.
    long tty_nr = 0;
    const bool read = std::fscanf(stat, "%*d (%*[^)]) %*c %*d %*d %*d %ld", &tty_nr) == 1;
    std::fclose(stat);
    return read && tty_nr != 0;
  });
}

bool SelfExeComesFromProc() {
  return InAChild([] {
    // Making the mounts private first keeps the tmpfs from spreading over /proc outside this
    // child.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
      return true;  // cannot hide /proc here: nothing to tell
    char path[4096];
    return readlink("/proc/self/exe", path, sizeof path) < 0;
  });
}

bool ExactLineSpeeds() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  const bool readable = LineSpeed(slave) != 0;
  close(slave);
  close(master);
  return readable;
}

bool StartsUnderAFileSizeLimit(const char* program) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const rlimit limit{1, 1};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    execl(program, program, "--version", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
