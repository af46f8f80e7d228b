#pragma once

#include <string_view>

#include "platform/host/unique_fd.h"

namespace platform {

// Writes all of data to fd, going on after short writes and signals; false
// when the descriptor takes no more.
bool WriteAll(BorrowedFd fd, std::string_view data);

}  // namespace platform
