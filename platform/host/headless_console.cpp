#include "platform/host/headless_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/pc/cp437.h"

namespace platform {

HeadlessConsoleDevice::~HeadlessConsoleDevice() {
  FlushText();
}

std::optional<int> HeadlessConsoleDevice::PollKey() {
  if (!typed_.empty()) {
    const int key = typed_.front();
    typed_.pop_front();
    return key;
  }
  if (!key_fd_.valid()) return std::nullopt;
  pollfd p{key_fd_.get(), POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return std::nullopt;
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = ::read(key_fd_.get(), &byte, 1);
    // A signal or an empty descriptor is not the end of input: the descriptor is kept for the next
    // call.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return std::nullopt;
    if (n <= 0) {
      key_fd_ = BorrowedFd();  // the input ended: no key will come again
      return std::nullopt;
    }
    // Typed text is UTF-8; the programs take code page 437.
    for (char32_t c : decoder_.Feed(byte)) typed_.push_back(c == '\n' ? '\r' : UnicodeToCp437(c));
    // One byte may complete no character: of C3 A9 the first yields nothing, so the loop polls for
    // the second.
    if (!typed_.empty()) return PollKey();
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
  if (!line_console_) return;
  switch (byte) {
    // A line ends at its LF alone, so CR LF gives one newline.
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
      if (text_.size() >= 4096) FlushText();
  }
}

void HeadlessConsoleDevice::FlushText() {
  if (!text_.empty()) WriteText(std::move(text_));
  text_.clear();
}

void HeadlessConsoleDevice::Message(std::string_view line) {
  if (line_console_) return;  // the stream has shown it
  std::string text;
  for (char c : line) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 7) {
      text += c;
    } else if (byte >= 0x20) {
      AppendUtf8(text, Cp437ToUnicode(byte));
    }
  }
  text += '\n';
  WriteText(text);
}

void HeadlessConsoleDevice::WriteText(std::string text) {
  if (silent_) return;
  // The bells are for a sysop at a terminal; a log file or the system
  // journal gets the plain line.
  if (text.find('\a') != std::string::npos && isatty(kStandardError.get()) != 1)
    std::erase(text, '\a');
  // Standard error may be a pipe nobody reads: what does not fit now is
  // dropped rather than hold the door.
  pollfd p{kStandardError.get(), POLLOUT, 0};
  if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT)) {
    [[maybe_unused]] ssize_t n = ::write(kStandardError.get(), text.data(), text.size());
  }
}

}  // namespace platform
