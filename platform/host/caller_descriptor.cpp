#include "platform/host/caller_descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// Open at the start, by number; empty until noted.
std::vector<bool> inherited;

std::string SocketProblem(int fd) {
  int type = 0, listening = 0;
  socklen_t size = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return "is a socket of no known kind";
  if (type != SOCK_STREAM) return "is a datagram socket";
  size = sizeof listening;
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
    return "is a listening socket";
  sockaddr_storage peer{};
  socklen_t peer_size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0)
    return "is a socket with no caller connected";
  return "";
}

}  // namespace

void NoteInheritedDescriptors() {
  // One poll over every descriptor the limit allows (at most 4096) answers
  // for each whether it is open, in one call.
  rlimit limit{};
  rlim_t count = 1024;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    count = limit.rlim_cur;
  count = std::min<rlim_t>(count, 4096);
  std::vector<pollfd> fds(count);
  for (std::size_t i = 0; i < fds.size(); ++i) fds[i] = pollfd{static_cast<int>(i), 0, 0};
  if (::poll(fds.data(), fds.size(), 0) < 0) return;
  inherited.assign(fds.size(), false);
  for (std::size_t i = 0; i < fds.size(); ++i) inherited[i] = !(fds[i].revents & POLLNVAL);
}

void ForgetInheritedDescriptors() {
  inherited.clear();
}

std::string CallerDescriptorProblem(int fd) {
  if (fd < 0 || fcntl(fd, F_GETFD) < 0) return "is not open";
  // A descriptor past the noted ones is judged by its kind alone.
  if (static_cast<std::size_t>(fd) < inherited.size() && !inherited[static_cast<std::size_t>(fd)])
    return "was not given to the door (it is one of the door's own)";
  struct stat info {};
  if (fstat(fd, &info) != 0) return "cannot be examined";
  if (S_ISSOCK(info.st_mode)) return SocketProblem(fd);
  if (isatty(fd) == 1) return "";
  if (S_ISREG(info.st_mode)) return "is a regular file";
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (S_ISFIFO(info.st_mode)) return "is a pipe, which goes one way only (use --com=stdio)";
  if (S_ISCHR(info.st_mode)) return "is a device that is not a terminal";
  if (S_ISBLK(info.st_mode)) return "is a block device";
  return "is not a socket or a terminal";
}

}  // namespace platform
