// The built door started as a board starts it, with the caller's side of
// its link in the test's hands.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace testing_support {

// A DOOR.SYS for a remote caller on COM1 at 38400 with ANSI: Jane Caller
// of Springfield.
inline constexpr const char* kRemoteDoorSys =
    "COM1:\r\n38400\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\nJane "
    "Caller\r\nSpringfield\r\n555-1234\r\n"
    "\r\n\r\n100\r\n\r\n\r\n\r\n60\r\nGR\r\n";

class RemoteDoor {
 public:
  // child_fds: descriptors the door gets (its number, the test's descriptor);
  // standard streams not given are /dev/null. extra_setup runs in the child
  // before the door starts. program: what runs with args (a board's own
  // wrapper through /bin/sh, say); the built door when not given.
  RemoteDoor(const std::vector<std::string>& args, const std::string& cwd,
             std::vector<std::pair<int, int>> child_fds, void (*extra_setup)() = nullptr,
             const char* program = nullptr);
  ~RemoteDoor();
  RemoteDoor(const RemoteDoor&) = delete;
  RemoteDoor& operator=(const RemoteDoor&) = delete;

  void Signal(int number);
  // The exit code, or -1 when the door is still running after timeout_ms.
  int WaitExit(int timeout_ms);
  // Waits until the door holds the file at path open (it has started and got
  // that far, however slowly it runs); false after timeout_ms.
  bool WaitUntilItHolds(const std::string& path, int timeout_ms);
  // Limits the size of the files the running door writes.
  void LimitFileSize(rlim_t bytes);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The built door with its caller on a socket, as a board that passes the
// connection does it: the door gets its end as descriptor door_fd, the test
// keeps the caller's end (closed at the end, or by HangUp).
class SocketCall {
 public:
  SocketCall(const std::vector<std::string>& args, const std::string& cwd, int door_fd = 5,
             std::vector<std::pair<int, int>> more_fds = {}, void (*extra_setup)() = nullptr);
  ~SocketCall();
  SocketCall(const SocketCall&) = delete;
  SocketCall& operator=(const SocketCall&) = delete;

  int caller() const { return caller_; }
  RemoteDoor& door() { return *door_; }
  // The caller hangs up: the test's end is closed.
  void HangUp();

 private:
  int caller_ = -1;
  std::unique_ptr<RemoteDoor> door_;
};

// Reads from fd until the text shows up in what arrived, the peer closes,
// or the time runs out; returns all that arrived.
std::string ReadUntil(int fd, const std::string& text, int timeout_ms, bool* closed = nullptr);
void Send(int fd, const std::string& bytes);

}  // namespace testing_support
