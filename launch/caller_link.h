// The caller's link on the host, made from the --com option.
#pragma once

#include <memory>
#include <string>

#include "door/door_start.h"
#include "launch/host_options.h"
#include "platform/pc/serial_link.h"

namespace launch {

// What the link would be, checked without making it (for --check): "" when
// it looks right, else the message of the start-up error it would give.
std::string CheckCallerLink(const HostOptions& options, const door::PortRequest& request);

// Whether --com names a link that is, or shares, the controlling terminal,
// known before the drop file is read.
bool CommandLineCallerIsOnTheTerminal(const HostOptions& options);
// Whether --com names a link that is standard error too (inetd and a socket
// unit give the connection as descriptors 0 to 2): the door's messages
// must not go to a stranger.
bool CommandLineCallerIsOnStandardError(const HostOptions& options);

// Where a link made for the caller is.
struct LinkPlace {
  bool on_terminal = false;        // is, or shares, the controlling terminal
  bool on_standard_error = false;  // is the door's standard error too
};

// The link for the requested COM port as the options wire it: --com, else
// the socket of a DOOR32.SYS (its handle >= 0), else /dev/ttyS<port-1>.
// place: whether the link is the terminal (a board that runs the door on
// the caller's pty) or standard error.
std::unique_ptr<platform::SerialLink> MakeCallerLink(const HostOptions& options,
                                                     const door::PortRequest& request,
                                                     std::string* error, LinkPlace* place);

}  // namespace launch
