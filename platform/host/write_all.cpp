/*
 * Loops over write(2), dropping accepted bytes from the front of the view, so false can follow a
 * partly written buffer.
 */
#include "platform/host/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

bool WriteAll(BorrowedFd fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd.get(), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace platform
