/*
 * Turns the link choice from the command line, a DOOR32.SYS handle or the COM port number into a
 * serial link that carries the caller. The choice is made in one place, ChosenLink, so the dry
 * check and the real opening agree on which link is meant. The check only inspects that choice,
 * while MakeCallerLink also classifies it against the terminal and standard error, then opens it.
 * Failures travel back as a null link or an empty choice, with the text in the error string.
 */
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

// The descriptor is moved into the link, so the link owns the connection from then on; a failed
// connection gives null.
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
  // The wait has no overall limit. Each accept gives up after a short time so that pending signals
  // are looked at between tries; one long blocking accept would leave them unhandled until
  // somebody connected.
  while (!caller.valid()) {
    caller = platform::AcceptWithin(server.borrow(), 250);
    platform::CheckPendingSignals();  // a sysop's Ctrl-C or the board's hang-up ends the wait
  }
  auto link = std::make_unique<platform::FdLink>(std::move(caller), telnet, utf8);
  // The offer is made here, so MakeCallerLink leaves listening links out of its own offer; adding
  // them there would send it twice.
  if (telnet) link->OfferTelnet();
  return link;
}

using Kind = LinkChoice::Kind;

// The link: the option, else the DOOR32.SYS handle, else the port's serial
// device; nothing, with error set, when there is none.
std::optional<LinkChoice> ChosenLink(const HostOptions& options, const door::PortRequest& request,
                                     std::string* error) {
  // The option is looked at first, so a bad DOOR32.SYS handle is no error when --com is given.
  if (options.com) return options.com;
  // This must come before the fallback: a handle given as -1 would otherwise slip through to the
  // serial device and open the wrong line.
  if (request.door32_handle_given && request.door32_handle < 0) {
    *error =
        "DOOR32.SYS line 2 holds no usable handle: " + std::to_string(request.door32_handle) + "!";
    return std::nullopt;
  }
  // Zero counts as a real handle here, descriptor 0.
  if (request.door32_handle >= 0) return DescriptorLink(request.door32_handle);
  // COM ports count from 1 and the devices from 0, so port 1 becomes /dev/ttyS0.
  return SerialDeviceLink("/dev/ttyS" + std::to_string(request.port - 1));
}

// Whether the link is, or shares, the controlling terminal.
bool IsTheTerminal(const LinkChoice& link) {
  switch (link.kind) {
    case Kind::kStdio:
      // One direction on the terminal is enough, so redirecting just the input or just the output
      // still counts.
      return platform::ControllingTerminalIs(platform::kStandardInput) ||
             platform::ControllingTerminalIs(platform::kStandardOutput);
    case Kind::kDescriptor:
      // The number comes from outside the program, so it is tested for being open before anything
      // is asked about it.
      return platform::DescriptorIsOpen(platform::BorrowedFd(link.number)) &&
             platform::ControllingTerminalIs(platform::BorrowedFd(link.number));
    case Kind::kTty:
      return platform::ControllingTerminalIsPath(link.target);
    case Kind::kConnect:
    case Kind::kListen:
      return false;
  }
  return false;
}

// Whether the link is standard error as well.
bool IsStandardError(const LinkChoice& link) {
  if (link.kind == Kind::kStdio) {
    return platform::SameOpenFile(platform::kStandardInput, platform::kStandardError) ||
           platform::SameOpenFile(platform::kStandardOutput, platform::kStandardError);
  }
  if (link.kind == Kind::kDescriptor)
    return platform::SameOpenFile(platform::BorrowedFd(link.number), platform::kStandardError);
  return false;
}

// Why a descriptor cannot carry the caller, or "".
std::string DescriptorProblem(int fd) {
  const std::string problem = platform::CallerDescriptorProblem(fd);
  return problem.empty() ? "" : "descriptor " + std::to_string(fd) + " " + problem;
}

}  // namespace

// Without --com this is false even if a DOOR32.SYS handle later proves to be the terminal;
// MakeCallerLink reports that case through place.
bool CommandLineCallerIsOnTheTerminal(const HostOptions& options) {
  return options.com && IsTheTerminal(*options.com);
}

bool CommandLineCallerIsOnStandardError(const HostOptions& options) {
  return options.com && IsStandardError(*options.com);
}

// Only descriptors and tty paths are tested. Stdio, connecting and listening links give ""
// untried, so an empty result does not promise that a connection will succeed.
std::string CheckCallerLink(const HostOptions& options, const door::PortRequest& request) {
  std::string error;
  const std::optional<LinkChoice> link = ChosenLink(options, request, &error);
  if (!link) return error;
  if (link->kind == Kind::kDescriptor) error = DescriptorProblem(link->number);
  // Existence is all that is asked; a device that exists but refuses to open shows up only in
  // MakeCallerLink.
  if (link->kind == Kind::kTty && !platform::PathExists(link->target)) error = "no such device";
  if (error.empty()) return "";
  return "Unable to open the caller's link '" + link->text + "': " + error + "!";
}

std::unique_ptr<platform::SerialLink> MakeCallerLink(const HostOptions& options,
                                                     const door::PortRequest& request,
                                                     std::string* error, LinkPlace* place) {
  *place = LinkPlace{};
  const std::optional<LinkChoice> chosen = ChosenLink(options, request, error);
  if (!chosen) return nullptr;
  const LinkChoice& choice = *chosen;
  // An explicit --telnet decides; without it, listen:PORT speaks telnet and tcp:HOST:PORT does
  // not.
  const bool telnet = options.telnet_given ? options.telnet : choice.kind == Kind::kListen;
  const bool utf8 = options.utf8;

  // Both flags are set before opening, so the caller of this function can rely on them even when
  // the link comes back null.
  place->on_terminal = IsTheTerminal(choice);
  place->on_standard_error = IsStandardError(choice);
  std::unique_ptr<platform::SerialLink> link;
  switch (choice.kind) {
    case Kind::kStdio:
      link = std::make_unique<platform::FdLink>(platform::kStandardInput, platform::kStandardOutput,
                                                telnet, utf8);
      break;
    case Kind::kDescriptor:
      if (const std::string problem = DescriptorProblem(choice.number); !problem.empty()) {
        *error = problem;
      } else {
        // The board's descriptor: borrowed, never closed or changed.
        const platform::BorrowedFd board_fd(choice.number);
        // A serial line or pty gets its modem lines and its line settings.
        if (platform::IsTerminal(board_fd)) {
          link = platform::TtyLink::Borrow(board_fd, telnet, utf8);
        } else {
          link = std::make_unique<platform::FdLink>(board_fd, board_fd, telnet, utf8);
        }
      }
      break;
    case Kind::kConnect:
      link = Connect(choice.target, telnet, utf8, error);
      break;
    case Kind::kListen:
      link = Listen(choice.number, telnet, utf8, error);
      break;
    case Kind::kTty:
      link = platform::TtyLink::Open(choice.target, telnet, utf8);
      // errno is read straight after the failed open, since a later library call could overwrite
      // it.
      if (!link) *error = std::strerror(errno);
      break;
  }
  // A telnet caller hears the door's offer on every link it can come by: a
  // client on a socket of the door's own opens in line mode otherwise.
  if (telnet && (choice.kind == Kind::kDescriptor || choice.kind == Kind::kConnect)) {
    // The cast gives null for a link that failed to open and for one of another class, so neither
    // gets the offer.
    if (auto* fd_link = dynamic_cast<platform::FdLink*>(link.get())) fd_link->OfferTelnet();
  }
  // Guarantees a reason for the message below when the step that failed left none.
  if (!link && error->empty()) *error = "unknown link";
  if (!link) *error = "Unable to open the caller's link '" + choice.text + "': " + *error + "!";
  return link;
}

}  // namespace launch
