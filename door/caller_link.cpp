/*
 * Settles which link leads to the caller, then opens it or only tests it. LinkSpec reduces the
 * options, the DOOR32.SYS handle and the port to one text such as "fd:5"; CheckCallerLink and
 * MakeCallerLink both start from it, so a check and a run look at the same link. MakeCallerLink
 * picks the kind of link by the text's prefix, and a null result comes with a message in *error.
 * Numbers after a prefix go to std::stoi, which throws on text without digits, so options.com must
 * have passed IsValidComSpec.
 */
#include "door/caller_link.h"

#include <cerrno>
#include <cstring>

#include "platform/dos/console.h"
#include "platform/host/fd_link.h"
#include "platform/host/host_console.h"
#include "platform/host/host_files.h"
#include "platform/host/signals.h"
#include "platform/host/sockets.h"
#include "session/drop_files.h"

namespace door {
namespace {

std::unique_ptr<platform::SerialLink> Connect(const std::string& target, bool telnet, bool utf8,
                                              std::string* error) {
  platform::UniqueFd fd = platform::ConnectTo(target, error);
  if (!fd.valid()) return nullptr;
  return std::make_unique<platform::FdLink>(std::move(fd), telnet, utf8);
}

std::unique_ptr<platform::SerialLink> Listen(int port, bool telnet, bool utf8, std::string* error) {
  platform::UniqueFd server = platform::ListenOnLoopback(port, error);
  // Leaving here keeps the console from announcing a wait on a port that could not be listened on.
  if (!server.valid()) return nullptr;
  platform::Console& console = platform::TheConsole();
  console.WriteMessage("\xFE Waiting for a caller on 127.0.0.1:" + std::to_string(port));
  console.Refresh();
  platform::UniqueFd caller;
  // The wait has no limit of its own: AcceptWithin may come back without a caller, and the signals
  // are then looked at before the next try.
  while (!caller.valid()) {
    caller = platform::AcceptWithin(server.borrow(), 250);
    platform::CheckPendingSignals();  // a sysop's Ctrl-C or the board's hang-up ends the wait
  }
  auto link = std::make_unique<platform::FdLink>(std::move(caller), telnet, utf8);
  if (telnet) link->OfferTelnet();
  return link;
}

}  // namespace

namespace {

// The --com form of the link: the option, else the DOOR32.SYS handle, else
// the port's serial device; empty, with error set, when there is none.
std::string LinkSpec(const HostOptions& options, int port, int door32_handle, std::string* error) {
  // The option wins outright: with --com given, even an unusable DOOR32.SYS handle is not looked
  // at.
  if (!options.com.empty()) return options.com;
  // The flag tells a bad handle from a missing one: -1 with the flag set is an error, -1 without
  // it falls through to the serial port.
  if (session::Door32HandleGiven && door32_handle < 0) {
    *error = "DOOR32.SYS line 2 holds no usable handle: " + std::to_string(door32_handle) + "!";
    return "";
  }
  // Handle 0 still counts as a descriptor. With handle -1 and port 1 the result is
  // "tty:/dev/ttyS0", since the device numbers start one below the ports.
  return door32_handle >= 0 ? "fd:" + std::to_string(door32_handle)
                            : "tty:/dev/ttyS" + std::to_string(port - 1);
}

// Whether the link a --com form names is, or shares, the controlling terminal.
bool IsTheTerminal(const std::string& spec) {
  if (spec == "stdio") {
    return platform::ControllingTerminalIs(platform::kStandardInput) ||
           platform::ControllingTerminalIs(platform::kStandardOutput);
  }
  if (spec.rfind("fd:", 0) == 0) {
    const int fd = std::stoi(spec.substr(3));
    return platform::DescriptorIsOpen(fd) &&
           platform::ControllingTerminalIs(platform::BorrowedFd(fd));
  }
  if (spec.rfind("tty:", 0) == 0) return platform::ControllingTerminalIsPath(spec.substr(4));
  return false;
}

}  // namespace

// False without --com, even if the drop file or the port later leads to the terminal;
// MakeCallerLink's on_terminal covers that case.
bool CommandLineCallerIsOnTheTerminal(const HostOptions& options) {
  return !options.com.empty() && IsTheTerminal(options.com);
}

// An empty result means no problem was found. Only fd: and tty: links are tested; stdio, tcp: and
// listen: pass untried.
std::string CheckCallerLink(const HostOptions& options, int port, int door32_handle) {
  std::string error;
  const std::string spec = LinkSpec(options, port, door32_handle, &error);
  if (spec.empty()) return error;
  if (spec.rfind("fd:", 0) == 0 && !platform::DescriptorIsOpen(std::stoi(spec.substr(3))))
    error = "descriptor " + spec.substr(3) + " is not open";
  if (spec.rfind("tty:", 0) == 0 && !platform::PathExists(spec.substr(4))) error = "no such device";
  if (error.empty()) return "";
  return "Unable to open the caller's link '" + spec + "': " + error + "!";
}

std::unique_ptr<platform::SerialLink> MakeCallerLink(const HostOptions& options, int port,
                                                     int door32_handle, std::string* error,
                                                     bool* on_terminal) {
  *on_terminal = false;
  const std::string spec = LinkSpec(options, port, door32_handle, error);
  if (spec.empty()) return nullptr;
  const bool listening = spec.rfind("listen:", 0) == 0;
  // Without --telnet, "listen:2323" speaks telnet and "tcp:HOST:23" does not: the default follows
  // the kind of link, not the port number.
  const bool telnet = options.telnet_given ? options.telnet : listening;
  const bool utf8 = options.utf8;

  *on_terminal = IsTheTerminal(spec);
  std::unique_ptr<platform::SerialLink> link;
  if (spec == "stdio") {
    link = std::make_unique<platform::FdLink>(platform::kStandardInput, platform::kStandardOutput,
                                              telnet, utf8);
  } else if (spec.rfind("fd:", 0) == 0) {
    const int fd = std::stoi(spec.substr(3));
    if (!platform::DescriptorIsOpen(fd)) {
      *error = "descriptor " + std::to_string(fd) + " is not open";
    } else {
      // The board's descriptor: borrowed, never closed or changed.
      const platform::BorrowedFd board_fd(fd);
      // A serial line or pty gets its modem lines and its line settings.
      if (platform::IsTerminal(board_fd)) {
        link = platform::TtyLink::Borrow(board_fd, telnet, utf8);
      } else {
        link = std::make_unique<platform::FdLink>(board_fd, board_fd, telnet, utf8);
      }
    }
  } else if (spec.rfind("tcp:", 0) == 0) {
    link = Connect(spec.substr(4), telnet, utf8, error);
  } else if (listening) {
    link = Listen(std::stoi(spec.substr(7)), telnet, utf8, error);
  } else if (spec.rfind("tty:", 0) == 0) {
    link = platform::TtyLink::Open(spec.substr(4), telnet, utf8);
    // errno is read at once, before another call can change it.
    if (!link) *error = std::strerror(errno);
  }
  // The fallback reason must be set before the next line wraps *error into the full message.
  if (!link && error->empty()) *error = "unknown link";
  if (!link) *error = "Unable to open the caller's link '" + spec + "': " + *error + "!";
  return link;
}

}  // namespace door
