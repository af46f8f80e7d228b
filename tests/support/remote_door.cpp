/*
 * Starts a program in a child with a chosen set of descriptors, then lets the test signal it,
 * watch its open files and collect its exit code. SocketCall builds on RemoteDoor: it makes a
 * socket pair, hands one end to the child and keeps the other as the caller, which ReadUntil and
 * Send can then use. The waits poll against a deadline on the monotonic clock, so a stuck child
 * costs a test its timeout and no more.
 */
#include "support/remote_door.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

namespace testing_support {

RemoteDoor::RemoteDoor(const std::vector<std::string>& args, const std::string& cwd,
                       std::vector<std::pair<int, int>> child_fds, void (*extra_setup)(),
                       const char* program) {
  // The constructor returns once the door runs: the child holds this pipe
  // until its exec closes it.
  int started[2];
  EXPECT_EQ(pipe2(started, O_CLOEXEC), 0);
  pid_ = fork();
  if (pid_ != 0) {
    // The parent's own copy of the write end has to go, or the read below would never see end of
    // file.
    close(started[1]);
    char byte;
    // No byte is ever written: read returns 0 when the child's last copy closes, by exec or by
    // _exit after a failure. An interrupted read is repeated.
    while (read(started[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(started[0]);
    return;
  }
  setsid();
  // Move every source out of the way first, so that no target overwrites a
  // source still to come.
  for (auto& [target, fd] : child_fds) fd = fcntl(fd, F_DUPFD_CLOEXEC, 100);
  // Numbered from 200 to keep clear of the copies made from 100 up, and still close-on-exec, so
  // that a successful exec releases the waiting parent.
  const int started_fd = fcntl(started[1], F_DUPFD_CLOEXEC, 200);
  // dup2 clears close-on-exec on the target, so these descriptors survive the exec while the
  // copies do not.
  for (auto [target, fd] : child_fds) dup2(fd, target);
  int null_fd = open("/dev/null", O_RDWR);
  for (int standard = 0; standard <= 2; ++standard) {
    bool given = false;
    for (auto [target, fd] : child_fds) given |= target == standard;
    if (!given) dup2(null_fd, standard);
  }
  // Nothing else the test runner left open reaches the door: only what the
  // caller of this helper hands over.
  for (int fd = 3; fd < 1024; ++fd) {
    bool given = false;
    for (auto [target, source] : child_fds) given |= target == fd;
    if (!given && fd != started_fd) close(fd);
  }
  if (chdir(cwd.c_str()) != 0) _exit(126);
  if (extra_setup) extra_setup();
  std::vector<char*> argv = {const_cast<char*>(program ? program : QUORVEL_BINARY)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

RemoteDoor::~RemoteDoor() {
  // WaitExit sets pid_ to -1 once it has reaped the child, so a process that later reuses the
  // number is not killed here.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void RemoteDoor::Signal(int number) {
  kill(pid_, number);
}

bool RemoteDoor::WaitUntilItHolds(const std::string& path, int timeout_ms) {
  std::error_code error;
  // The links under /proc name resolved paths, so a path through a symbolic link must be resolved
  // before comparing.
  const std::filesystem::path wanted = std::filesystem::canonical(path, error);
  const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
  const long deadline = NowMs() + timeout_ms;
  while (NowMs() < deadline) {
    // The folder goes when the door ends: iterated without exceptions.
    for (std::filesystem::directory_iterator fd(fds, error), end; !error && fd != end;
         fd.increment(error)) {
      std::error_code unreadable;  // a descriptor closed meanwhile
      if (std::filesystem::read_symlink(fd->path(), unreadable) == wanted) return true;
    }
    usleep(5000);
  }
  return false;
}

void RemoteDoor::LimitFileSize(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  EXPECT_EQ(prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr), 0);
}

int RemoteDoor::WaitExit(int timeout_ms) {
  const long deadline = NowMs() + timeout_ms;
  while (NowMs() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // A death by signal follows the shell's convention: SIGKILL, 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(5000);
  }
  return -1;
}

std::string ReadUntil(int fd, const std::string& text, int timeout_ms, bool* closed) {
  std::string got;
  const long deadline = NowMs() + timeout_ms;
  // An empty text matches nothing and means reading on until the peer closes or the time runs out.
  while (NowMs() < deadline && (text.empty() || got.find(text) == std::string::npos)) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

SocketCall::SocketCall(const std::vector<std::string>& args, const std::string& cwd, int door_fd,
                       std::vector<std::pair<int, int>> more_fds, void (*extra_setup)()) {
  int pair[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  more_fds.insert(more_fds.begin(), {door_fd, pair[1]});
  door_ = std::make_unique<RemoteDoor>(args, cwd, std::move(more_fds), extra_setup);
  // A copy left open here would also keep the caller's end from seeing end of file when the door
  // exits.
  close(pair[1]);  // the door holds its end now
  caller_ = pair[0];
}

SocketCall::~SocketCall() {
  // Runs before door_ is destroyed, so the caller's end closes first and the door is killed after
  // it.
  HangUp();
}

void SocketCall::HangUp() {
  if (caller_ >= 0) close(caller_);
  caller_ = -1;
}

}  // namespace testing_support
