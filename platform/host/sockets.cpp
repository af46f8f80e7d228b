/*
 * Makes stream sockets for either direction: out to a named host, or in through a listener whose
 * caller is then accepted within a time limit. Failure comes back as an invalid descriptor, and
 * each socket is close-on-exec, so a program started by exec does not inherit it.
 */
#include "platform/host/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace platform {

UniqueFd ConnectTo(const std::string& target, std::string* error) {
  // The last colon splits the target, since an IPv6 host has colons too: "[::1]:23" gives "[::1]"
  // and "23", and the brackets then come off for getaddrinfo.
  const std::size_t colon = target.rfind(':');
  std::string host = target.substr(0, colon);
  const std::string port = target.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); status != 0) {
    *error = gai_strerror(status);
    return UniqueFd();
  }
  UniqueFd fd;
  // Addresses are tried in order until one connects. An earlier failure leaves its text in error
  // even then, so judge success by the descriptor.
  for (addrinfo* a = found; a != nullptr && !fd.valid(); a = a->ai_next) {
    fd.reset(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (fd.valid() && connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) {
      *error = std::strerror(errno);
      fd.reset();
    }
  }
  freeaddrinfo(found);
  return fd;
}

UniqueFd ListenOnLoopback(int port, std::string* error) {
  UniqueFd server(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!server.valid()) {
    *error = std::strerror(errno);
    return server;
  }
  int yes = 1;
  // Lets bind succeed while old connections on this port linger in TIME_WAIT.
  setsockopt(server.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(server.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(server.get(), 1) != 0) {
    *error = std::strerror(errno);
    server.reset();
  }
  return server;
}

UniqueFd AcceptWithin(BorrowedFd server, int timeout_ms) {
  pollfd p{server.get(), POLLIN, 0};
  // A timeout and a failed poll, such as one interrupted by a signal, look the same to the caller.
  if (poll(&p, 1, timeout_ms) <= 0) return UniqueFd();
  return UniqueFd(accept4(server.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

bool DescriptorIsOpen(BorrowedFd fd) {
  return fd.get() >= 0 && fcntl(fd.get(), F_GETFD) >= 0;
}

}  // namespace platform
