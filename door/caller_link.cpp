#include "door/caller_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/console.h"
#include "platform/host/fd_link.h"
#include "platform/host/signals.h"

namespace door {
namespace {

std::string Reason() {
  return std::strerror(errno);
}

std::unique_ptr<platform::SerialLink> Connect(const std::string& target, bool telnet, bool utf8,
                                              std::string* error) {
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
    return nullptr;
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      *error = Reason();
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return nullptr;
  return std::make_unique<platform::FdLink>(fd, fd, true, telnet, utf8);
}

std::unique_ptr<platform::SerialLink> Listen(int port, bool telnet, bool utf8, std::string* error) {
  int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server < 0) {
    *error = Reason();
    return nullptr;
  }
  int yes = 1;
  setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(server, 1) != 0) {
    *error = Reason();
    close(server);
    return nullptr;
  }
  platform::Console& console = platform::TheConsole();
  console.WriteLine("\xFE Waiting for a caller on 127.0.0.1:" + std::to_string(port));
  console.Refresh();
  int caller = -1;
  while (caller < 0) {
    pollfd p{server, POLLIN, 0};
    if (poll(&p, 1, 250) > 0) caller = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    platform::CheckPendingSignals();  // a sysop's Ctrl-C or the board's hang-up ends the wait
  }
  close(server);
  auto link = std::make_unique<platform::FdLink>(caller, caller, true, telnet, utf8);
  if (telnet) link->OfferTelnet();
  return link;
}

}  // namespace

std::unique_ptr<platform::SerialLink> MakeCallerLink(const HostOptions& options, int port,
                                                     int door32_handle, std::string* error) {
  std::string spec = options.com;
  if (spec.empty()) {
    spec = door32_handle >= 0 ? "fd:" + std::to_string(door32_handle)
                              : "tty:/dev/ttyS" + std::to_string(port - 1);
  }
  const bool listening = spec.rfind("listen:", 0) == 0;
  const bool telnet = options.telnet_given ? options.telnet : listening;
  const bool utf8 = options.utf8;

  std::unique_ptr<platform::SerialLink> link;
  if (spec == "stdio") {
    link = std::make_unique<platform::FdLink>(STDIN_FILENO, STDOUT_FILENO, false, telnet, utf8);
  } else if (spec.rfind("fd:", 0) == 0) {
    const int fd = std::stoi(spec.substr(3));
    if (fcntl(fd, F_GETFD) < 0) {
      *error = "descriptor " + std::to_string(fd) + " is not open";
    } else {
      link = std::make_unique<platform::FdLink>(fd, fd, true, telnet, utf8);
    }
  } else if (spec.rfind("tcp:", 0) == 0) {
    link = Connect(spec.substr(4), telnet, utf8, error);
  } else if (listening) {
    link = Listen(std::stoi(spec.substr(7)), telnet, utf8, error);
  } else if (spec.rfind("tty:", 0) == 0) {
    link = platform::TtyLink::Open(spec.substr(4), telnet, utf8);
    if (!link) *error = Reason();
  }
  if (!link && error->empty()) *error = "unknown link";
  if (!link) *error = "Unable to open the caller's link '" + spec + "': " + *error + "!";
  return link;
}

}  // namespace door
