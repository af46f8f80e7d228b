// The sockets a door makes itself: a connection out to the board, and a
// listener on the loopback address for one caller.
#pragma once

#include <string>

#include "platform/host/unique_fd.h"

namespace platform {

// Connects to "HOST:PORT" ("[v6]:PORT" too); an invalid descriptor, with
// the reason in error, when no address answers.
UniqueFd ConnectTo(const std::string& target, std::string* error);
// Listens on 127.0.0.1:port for one connection; an invalid descriptor with
// the reason in error when it cannot.
UniqueFd ListenOnLoopback(int port, std::string* error);
// The connection that came within timeout_ms, or an invalid descriptor.
UniqueFd AcceptWithin(BorrowedFd server, int timeout_ms);

// True when fd is an open descriptor of this process.
bool DescriptorIsOpen(BorrowedFd fd);

}  // namespace platform
