#include "platform/host/headless_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/cp437.h"
#include "platform/host/write_all.h"

namespace platform {

HeadlessConsoleDevice::~HeadlessConsoleDevice() {
  FlushText();
}

std::optional<int> HeadlessConsoleDevice::PollKey() {
  if (!key_fd_.valid()) return std::nullopt;
  pollfd p{key_fd_.get(), POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return std::nullopt;
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = ::read(key_fd_.get(), &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return std::nullopt;
    if (n <= 0) {
      key_fd_ = BorrowedFd();  // the input ended: no key will come again
      return std::nullopt;
    }
    // Typed text is UTF-8; the programs take code page 437.
    if (std::optional<char32_t> c = decoder_.Feed(byte)) {
      return *c == '\n' ? '\r' : UnicodeToCp437(*c);
    }
    pollfd more{key_fd_.get(), POLLIN, 0};
    if (::poll(&more, 1, 0) <= 0) return std::nullopt;
  }
}

void HeadlessConsoleDevice::WaitForKey(int timeout_ms) {
  FlushText();
  if (!key_fd_.valid()) return;
  pollfd p{key_fd_.get(), POLLIN, 0};
  ::poll(&p, 1, timeout_ms);
}

void HeadlessConsoleDevice::Stream(std::uint8_t byte) {
  switch (byte) {
    case '\r':
    case 8:
      return;
    case '\n':
      text_ += '\n';
      FlushText();
      return;
    case 7:
      text_ += '\a';
      return;
    default:
      AppendUtf8(text_, Cp437ToUnicode(byte));
  }
}

void HeadlessConsoleDevice::FlushText() {
  WriteAll(STDERR_FILENO, text_);
  text_.clear();
}

}  // namespace platform
