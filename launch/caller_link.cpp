#include "launch/caller_link.h"

#include <cerrno>
#include <cstring>

#include "platform/dos/break_check.h"
#include "platform/dos/console.h"
#include "platform/host/caller_descriptor.h"
#include "platform/host/fd_link.h"
#include "platform/host/host_files.h"
#include "platform/host/sockets.h"
#include "platform/host/terminal_identity.h"

namespace launch {
namespace {

std::unique_ptr<platform::SerialLink> Connect(const std::string& target, bool telnet, bool utf8,
                                              std::string* error) {
  platform::UniqueFd fd = platform::ConnectTo(target, error);
  if (!fd.valid()) return nullptr;
  return std::make_unique<platform::FdLink>(std::move(fd), telnet, utf8);
}

std::unique_ptr<platform::SerialLink> Listen(int port, bool telnet, bool utf8, std::string* error) {
  platform::UniqueFd server = platform::ListenOnLoopback(port, error);
  if (!server.valid()) return nullptr;
  platform::Console& console = platform::TheConsole();
  console.WriteMessage("\xFE Waiting for a caller on 127.0.0.1:" + std::to_string(port));
  console.Refresh();
  platform::UniqueFd caller;
  while (!caller.valid()) {
    caller = platform::AcceptWithin(server.borrow(), 250);
    platform::CheckPendingSignals();  // a sysop's Ctrl-C or the board's hang-up ends the wait
  }
  auto link = std::make_unique<platform::FdLink>(std::move(caller), telnet, utf8);
  if (telnet) link->OfferTelnet();
  return link;
}

// The --com form of the link: the option, else the DOOR32.SYS handle, else
// the port's serial device; empty, with error set, when there is none.
std::string ChosenLink(const HostOptions& options, const session::PortRequest& request,
                       std::string* error) {
  if (!options.com.empty()) return options.com;
  if (request.door32_handle_given && request.door32_handle < 0) {
    *error =
        "DOOR32.SYS line 2 holds no usable handle: " + std::to_string(request.door32_handle) + "!";
    return "";
  }
  return request.door32_handle >= 0 ? "fd:" + std::to_string(request.door32_handle)
                                    : "tty:/dev/ttyS" + std::to_string(request.port - 1);
}

// Whether the link a --com form names is, or shares, the controlling terminal.
bool IsTheTerminal(const std::string& link_name) {
  if (link_name == "stdio") {
    return platform::ControllingTerminalIs(platform::kStandardInput) ||
           platform::ControllingTerminalIs(platform::kStandardOutput);
  }
  if (link_name.rfind("fd:", 0) == 0) {
    const int fd = std::stoi(link_name.substr(3));
    return platform::DescriptorIsOpen(fd) &&
           platform::ControllingTerminalIs(platform::BorrowedFd(fd));
  }
  if (link_name.rfind("tty:", 0) == 0)
    return platform::ControllingTerminalIsPath(link_name.substr(4));
  return false;
}

// Whether the link a --com form names is standard error as well.
bool IsStandardError(const std::string& link_name) {
  if (link_name == "stdio") {
    return platform::SameOpenFile(platform::kStandardInput, platform::kStandardError) ||
           platform::SameOpenFile(platform::kStandardOutput, platform::kStandardError);
  }
  if (link_name.rfind("fd:", 0) == 0) {
    return platform::SameOpenFile(platform::BorrowedFd(std::stoi(link_name.substr(3))),
                                  platform::kStandardError);
  }
  return false;
}

// Why an fd: link's descriptor cannot carry the caller, or "".
std::string DescriptorProblem(const std::string& link_name) {
  const std::string fd = link_name.substr(3);
  const std::string problem = platform::CallerDescriptorProblem(std::stoi(fd));
  return problem.empty() ? "" : "descriptor " + fd + " " + problem;
}

}  // namespace

bool CommandLineCallerIsOnTheTerminal(const HostOptions& options) {
  return !options.com.empty() && IsTheTerminal(options.com);
}

bool CommandLineCallerIsOnStandardError(const HostOptions& options) {
  return !options.com.empty() && IsStandardError(options.com);
}

std::string CheckCallerLink(const HostOptions& options, const session::PortRequest& request) {
  std::string error;
  const std::string link_name = ChosenLink(options, request, &error);
  if (link_name.empty()) return error;
  if (link_name.rfind("fd:", 0) == 0) error = DescriptorProblem(link_name);
  if (link_name.rfind("tty:", 0) == 0 && !platform::PathExists(link_name.substr(4)))
    error = "no such device";
  if (error.empty()) return "";
  return "Unable to open the caller's link '" + link_name + "': " + error + "!";
}

std::unique_ptr<platform::SerialLink> MakeCallerLink(const HostOptions& options,
                                                     const session::PortRequest& request,
                                                     std::string* error, LinkPlace* place) {
  *place = LinkPlace{};
  const std::string link_name = ChosenLink(options, request, error);
  if (link_name.empty()) return nullptr;
  const bool listening = link_name.rfind("listen:", 0) == 0;
  const bool telnet = options.telnet_given ? options.telnet : listening;
  const bool utf8 = options.utf8;

  place->on_terminal = IsTheTerminal(link_name);
  place->on_standard_error = IsStandardError(link_name);
  std::unique_ptr<platform::SerialLink> link;
  if (link_name == "stdio") {
    link = std::make_unique<platform::FdLink>(platform::kStandardInput, platform::kStandardOutput,
                                              telnet, utf8);
  } else if (link_name.rfind("fd:", 0) == 0) {
    const int fd = std::stoi(link_name.substr(3));
    if (const std::string problem = DescriptorProblem(link_name); !problem.empty()) {
      *error = problem;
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
  } else if (link_name.rfind("tcp:", 0) == 0) {
    link = Connect(link_name.substr(4), telnet, utf8, error);
  } else if (listening) {
    link = Listen(std::stoi(link_name.substr(7)), telnet, utf8, error);
  } else if (link_name.rfind("tty:", 0) == 0) {
    link = platform::TtyLink::Open(link_name.substr(4), telnet, utf8);
    if (!link) *error = std::strerror(errno);
  }
  // A telnet caller hears the door's offer on every link it can come by: a
  // client on a socket of the door's own opens in line mode otherwise.
  if (telnet && !listening && (link_name.rfind("fd:", 0) == 0 || link_name.rfind("tcp:", 0) == 0)) {
    if (auto* fd_link = dynamic_cast<platform::FdLink*>(link.get())) fd_link->OfferTelnet();
  }
  if (!link && error->empty()) *error = "unknown link";
  if (!link) *error = "Unable to open the caller's link '" + link_name + "': " + *error + "!";
  return link;
}

}  // namespace launch
