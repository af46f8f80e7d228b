/*
 * Sorts a descriptor by kind into a phrase for a message, or an empty string when it can carry a
 * caller. Checks for an open, inherited descriptor come first, then the file type; a socket must
 * further prove to be a connected stream.
 */
#include "platform/host/caller_descriptor.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string SocketProblem(int fd) {
  int type = 0, listening = 0;
  socklen_t size = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return "is a socket of no known kind";
  if (type != SOCK_STREAM) return "is a datagram socket";
  size = sizeof listening;
  // A failed query refuses nothing here; the peer check below still decides. A listening socket
  // has no peer either, so testing it first only gives the more exact answer.
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
    return "is a listening socket";
  sockaddr_storage peer{};
  socklen_t peer_size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0)
    return "is a socket with no caller connected";
  return "";
}

}  // namespace

std::string CallerDescriptorProblem(int fd) {
  const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFD);
  if (flags < 0) return "is not open";
  // What the program was started with came through the exec, so it is not
  // close-on-exec; the door opens every descriptor of its own so.
  if (flags & FD_CLOEXEC) return "was not given to the door (it is one of the door's own)";
  struct stat info {};
  if (fstat(fd, &info) != 0) return "cannot be examined";
  if (S_ISSOCK(info.st_mode)) return SocketProblem(fd);
  // Must precede the S_ISCHR test: a terminal is a character device too and would be refused
  // there.
  if (isatty(fd) == 1) return "";
  if (S_ISREG(info.st_mode)) return "is a regular file";
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (S_ISFIFO(info.st_mode)) return "is a pipe, which goes one way only (use --com=stdio)";
  if (S_ISCHR(info.st_mode)) return "is a device that is not a terminal";
  if (S_ISBLK(info.st_mode)) return "is a block device";
  return "is not a socket or a terminal";
}

}  // namespace platform
