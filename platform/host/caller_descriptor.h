// Whether a descriptor the program was given can carry a caller: a board
// passes a connected stream socket or a terminal, one descriptor both ways. Anything else named as
// the caller (a file, a pipe, a listening socket, the door's own descriptors) is refused by its
// kind.
#pragma once

#include <string>

namespace platform {

// "" when fd can be the caller's link; else what it is, for a message
// ("is not open", "is a regular file", "is a listening socket", ...).
std::string CallerDescriptorProblem(int fd);

}  // namespace platform
