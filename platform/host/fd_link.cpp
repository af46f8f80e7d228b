#include "platform/host/fd_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/host/serial_speed.h"
#include "platform/host/signals.h"
#include "platform/pc/uart_registers.h"

namespace platform {
namespace {

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr int kLastWordsMs = 2000;  // how long the end waits for the caller to take the rest
constexpr int kLastBytesMs = 100;   // how long a terminal's reader gets for the last of it

bool IsSocket(BorrowedFd fd) {
  struct stat info {};
  return fstat(fd.get(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// After a signal the program ends at once: the caller gets only a moment.
int LastWordsMs() {
  return EndSignalled() ? 200 : kLastWordsMs;
}

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool Readable(BorrowedFd fd) {
  pollfd p{fd.get(), POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

}  // namespace

FdLink::FdLink(UniqueFd fd, bool telnet, bool utf8)
    : owned_(std::move(fd)), in_fd_(owned_.borrow()), out_fd_(owned_.borrow()), utf8_(utf8) {
  fcntl(owned_.get(), F_SETFL, fcntl(owned_.get(), F_GETFL) | O_NONBLOCK);
  Start(telnet);
  AddIdleWaitSource(this);
}

FdLink::FdLink(BorrowedFd in_fd, BorrowedFd out_fd, bool telnet, bool utf8)
    : in_fd_(in_fd), out_fd_(out_fd), utf8_(utf8) {
  in_mode_ = std::make_unique<RawTerminal>(in_fd_);
  if (out_fd_ != in_fd_) out_mode_ = std::make_unique<RawTerminal>(out_fd_);
  Start(telnet);
  AddIdleWaitSource(this);
}

void FdLink::Start(bool telnet) {
  in_is_socket_ = IsSocket(in_fd_);
  out_is_socket_ = IsSocket(out_fd_);
  out_is_terminal_ = isatty(out_fd_.get()) == 1;
  if (telnet) telnet_ = std::make_unique<TelnetFilter>();
  // Room for the most the link holds, a FIFO load past its limit included:
  // grown by doubling, the buffer would leave its smaller copies dirty in
  // the heap.
  output_.Reserve(max_output_ + 256);
}

FdLink::~FdLink() {
  RemoveIdleWaitSource(this);
  if (closed_) return;
  FlushFor(LastWordsMs());
  GiveTheReaderAMoment();
}

// A pty says nothing of what its reader has taken, and a board may stop
// reading it the moment the door ends (WWIV's STDIO mode): the last bytes
// are given a moment to be read.
void FdLink::GiveTheReaderAMoment() {
  if (out_is_terminal_ && output_.empty() && !EndSignalled()) ::poll(nullptr, 0, kLastBytesMs);
}

void FdLink::OfferTelnet() {
  if (!telnet_) return;
  output_.Append(telnet_->Offer());
  Flush();
}

void FdLink::Hangup() {
  if (closed_) return;
  closed_ = true;
  end_unseen_ = true;
  output_.clear();
  if (out_is_socket_) {
    ::shutdown(out_fd_.get(), SHUT_RDWR);
  } else if (!owns()) {
    // The terminal gets its settings back while it is still open here.
    out_mode_.reset();
    in_mode_.reset();
    ::close(out_fd_.get());  // standard output: the caller sees the end of the stream
  }
}

void FdLink::Fetch() {
  if (closed_ || input_.size() >= kMaxInput) return;
  char buffer[4096];
  ssize_t n;
  if (in_is_socket_) {
    n = ::recv(in_fd_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
  } else {
    if (!Readable(in_fd_)) return;
    n = ::read(in_fd_.get(), buffer, sizeof buffer);
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) {  // the caller hung up
    Hangup();
    return;
  }
  if (!telnet_) {
    TakeIn(std::string_view(buffer, static_cast<std::size_t>(n)));
    return;
  }
  std::string data, replies;
  for (ssize_t i = 0; i < n; ++i)
    telnet_->Receive(static_cast<std::uint8_t>(buffer[i]), data, replies);
  TakeIn(data);
  output_.Append(replies);
}

void FdLink::TakeIn(std::string_view data) {
  for (char c : data) {
    auto byte = static_cast<std::uint8_t>(c);
    // Terminals send Enter as CR, CR NUL or CR LF: it is one key, a CR.
    const bool follows_cr = after_cr_;
    after_cr_ = byte == '\r';
    if (follows_cr && (byte == 0 || byte == '\n')) continue;
    if (!utf8_) {
      input_.push_back(byte);
    } else {
      for (char32_t glyph : decoder_.Feed(byte)) input_.push_back(UnicodeToCp437(glyph));
    }
  }
}

void FdLink::Flush() {
  FlushUpTo(output_.size());
}

std::size_t FdLink::FlushUpTo(std::size_t max_bytes) {
  std::size_t written = 0;
  while (!closed_ && !output_.empty() && written < max_bytes) {
    const std::size_t size = std::min(output_.size(), max_bytes - written);
    ssize_t n;
    if (out_is_socket_) {
      n = ::send(out_fd_.get(), output_.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else if (owns()) {
      n = ::write(out_fd_.get(), output_.data(), size);
    } else {
      // A descriptor shared with the board stays blocking: write only what
      // poll says it takes now, in small pieces.
      pollfd p{out_fd_.get(), POLLOUT, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLOUT)) return written;
      if (p.revents & (POLLERR | POLLHUP)) {
        Hangup();
        return written;
      }
      n = ::write(out_fd_.get(), output_.data(), std::min<std::size_t>(size, 512));
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return written;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Hangup();  // the connection is gone: a broken link reads as a lost carrier
      return written;
    }
    output_.Consume(static_cast<std::size_t>(n));
    written += static_cast<std::size_t>(n);
  }
  return written;
}

void FdLink::FlushFor(int wait_ms) {
  // Timed by the clock: a paced tty is writable at once yet takes only a
  // line's worth at a time.
  const std::int64_t end = MonotonicNs() + std::int64_t{wait_ms} * 1'000'000;
  while (!closed_ && !output_.empty() && MonotonicNs() < end) {
    const std::size_t before = output_.size();
    Flush();
    if (output_.empty()) break;
    if (output_.size() < before) continue;
    pollfd p{out_fd_.get(), POLLOUT, 0};
    if (::poll(&p, 1, 10) > 0) ::poll(nullptr, 0, 2);  // writable, but paced
  }
}

void FdLink::AddToWait(std::vector<pollfd>& fds, int& timeout_ms) {
  AddDescriptorsToWait(fds, timeout_ms, true);
}

void FdLink::AddDescriptorsToWait(std::vector<pollfd>& fds, int& timeout_ms, bool wait_for_room) {
  if (closed_) {
    // The end, found by the service just before the wait, is news: the door
    // must see the lost carrier now, not at its next deadline.
    if (end_unseen_) timeout_ms = 0;
    end_unseen_ = false;
    return;
  }
  // Input is fetched only once what was fetched is used up.
  const short in_events = input_.empty() ? POLLIN : 0;
  const short out_events = wait_for_room && !output_.empty() ? POLLOUT : 0;
  if (in_fd_ == out_fd_) {
    if (in_events | out_events)
      fds.push_back(pollfd{in_fd_.get(), static_cast<short>(in_events | out_events), 0});
    return;
  }
  if (in_events) fds.push_back(pollfd{in_fd_.get(), in_events, 0});
  if (out_events) fds.push_back(pollfd{out_fd_.get(), out_events, 0});
}

std::uint8_t FdLink::TakeInput() {
  std::uint8_t byte = input_.front();
  input_.pop_front();
  return byte;
}

bool FdLink::CanTransmit() {
  if (closed_ || output_.size() < max_output_) return true;
  Flush();
  return closed_ || output_.size() < max_output_;
}

void FdLink::Transmit(std::uint8_t byte) {
  if (closed_) return;
  if (utf8_ && byte >= 0x80) {
    std::string glyph;
    AppendUtf8(glyph, Cp437ToUnicode(byte));  // UTF-8 never holds an IAC byte
    output_.Append(glyph);
  } else if (telnet_) {
    std::string escaped;
    TelnetFilter::AppendEscaped(escaped, byte);
    output_.Append(escaped);
  } else {
    output_.Push(static_cast<char>(byte));
  }
  if (output_.size() >= max_output_) Flush();
}

void FdLink::TransmitBlock(const std::uint8_t* bytes, std::size_t count) {
  if (closed_) return;
  if (utf8_ || telnet_) {
    for (std::size_t i = 0; i < count; ++i) Transmit(bytes[i]);
    return;
  }
  output_.Append(reinterpret_cast<const char*>(bytes), count);
  if (output_.size() >= max_output_) Flush();
}

void FdLink::SetModemControl(bool dtr, bool) {
  const bool dropped = dtr_ && !dtr;
  dtr_ = dtr;
  if (dropped && !closed_) {
    FlushFor(kLastWordsMs);
    GiveTheReaderAMoment();
    Hangup();
  }
}

// ---- serial devices and ptys ----

std::unique_ptr<TtyLink> TtyLink::Open(const std::string& path, bool telnet, bool utf8) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return nullptr;
  return std::unique_ptr<TtyLink>(new TtyLink(std::move(fd), telnet, utf8));
}

std::unique_ptr<TtyLink> TtyLink::Borrow(BorrowedFd fd, bool telnet, bool utf8) {
  return std::unique_ptr<TtyLink>(new TtyLink(fd, telnet, utf8));
}

TtyLink::TtyLink(UniqueFd fd, bool telnet, bool utf8) : FdLink(std::move(fd), telnet, utf8) {
  Start();
}

TtyLink::TtyLink(BorrowedFd fd, bool telnet, bool utf8) : FdLink(fd, fd, telnet, utf8) {
  Start();
}

void TtyLink::Start() {
  struct stat info {};
  // Unix 98 pty slaves: majors 136 to 143.
  is_pty_ = fstat(in_fd_.get(), &info) == 0 && S_ISCHR(info.st_mode) &&
            major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
  // The device's settings and lines as found, given back at the end; a
  // device the door opened itself is closed without hanging up the caller,
  // who goes back to the board (the door drops DTR itself when it means to).
  if (!mode_ && !in_mode_) {
    mode_ = std::make_unique<RawTerminal>(in_fd_);
    mode_->GiveBackWithoutHangUpOnClose();
  }
  modem_lines_ = ModemLines(&lines_at_open_);
  termios mode{};
  if (tcgetattr(in_fd_.get(), &mode) == 0) {
    mode.c_cflag |= CLOCAL | CREAD;  // the door reads DCD itself
    // Closing the device must not hang up a caller who goes back to the
    // board; the door drops DTR itself when it means to.
    mode.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | HUPCL);
    tcsetattr(in_fd_.get(), TCSANOW, &mode);
  }
  SetOutputLimit(kQueueAtLowRates);
}

TtyLink::~TtyLink() {
  if (!closed_) FlushFor(LastWordsMs());
  if (modem_lines_ && controls_set_ && !(lines_at_open_ & TIOCM_RTS)) {
    int rts = TIOCM_RTS;  // RTS as it was found
    ioctl(in_fd_.get(), TIOCMBIC, &rts);
  }
}

bool TtyLink::ModemLines(int* lines) const {
  return ioctl(in_fd_.get(), TIOCMGET, lines) == 0;
}

void TtyLink::Fetch() {
  lines_read_ = false;  // a new service pass reads the lines again
  FdLink::Fetch();
}

void TtyLink::Flush() {
  lines_read_ = false;
  const std::size_t written = FlushUpTo(Allowance());
  credit_ -= static_cast<double>(written);
}

void TtyLink::AddToWait(std::vector<pollfd>& fds, int& timeout_ms) {
  // A paced line is always writable: its room is a matter of time.
  const bool paced = line_bytes_per_second_ != 0;
  AddDescriptorsToWait(fds, timeout_ms, !paced);
  if (closed_) return;
  if (paced && OutputPending()) timeout_ms = std::min(timeout_ms, RoomInMs());
  if (modem_lines_) timeout_ms = std::min(timeout_ms, (lines_ & TIOCM_CTS) ? 500 : 20);
}

int TtyLink::RoomInMs() {
  // A queue's worth on a pty, half of it on a serial port (whose queue the
  // line empties meanwhile), so that the line never runs dry for the wait.
  double bytes = 0;
  if (is_pty_) {
    double credit = credit_;
    if (credit_at_ns_ != 0) {
      credit += static_cast<double>(MonotonicNs() - credit_at_ns_) *
                static_cast<double>(line_bytes_per_second_) / 1e9;
    }
    bytes = static_cast<double>(in_flight_limit_) - credit;
  } else {
    int queued = 0;
    if (ioctl(out_fd_.get(), TIOCOUTQ, &queued) != 0) return 1;
    bytes = static_cast<double>(queued) - static_cast<double>(in_flight_limit_) / 2;
  }
  const double ms = bytes * 1000 / static_cast<double>(line_bytes_per_second_);
  return std::max(1, static_cast<int>(ms + 0.999));
}

std::size_t TtyLink::Allowance() {
  if (line_bytes_per_second_ == 0) return SIZE_MAX;
  if (!is_pty_) {
    int queued = 0;
    if (ioctl(out_fd_.get(), TIOCOUTQ, &queued) != 0) return SIZE_MAX;
    const auto held = static_cast<std::size_t>(std::max(queued, 0));
    return held >= in_flight_limit_ ? 0 : in_flight_limit_ - held;
  }
  const std::int64_t ns = MonotonicNs();
  if (credit_at_ns_ != 0) {
    credit_ +=
        static_cast<double>(ns - credit_at_ns_) * static_cast<double>(line_bytes_per_second_) / 1e9;
  }
  credit_at_ns_ = ns;
  credit_ = std::min(credit_, static_cast<double>(in_flight_limit_));
  return credit_ < 1 ? 0 : static_cast<std::size_t>(credit_);
}

int TtyLink::Lines() {
  if (!lines_read_) {
    lines_read_ = true;
    if (!ModemLines(&lines_)) lines_ = TIOCM_CAR | TIOCM_CTS;
  }
  return lines_;
}

bool TtyLink::Carrier() {
  if (closed_) return false;
  return !modem_lines_ || (Lines() & TIOCM_CAR);
}

bool TtyLink::ClearToSend() {
  return !modem_lines_ || (Lines() & TIOCM_CTS);
}

void TtyLink::SetModemControl(bool dtr, bool rts) {
  if (!modem_lines_) {
    FdLink::SetModemControl(dtr, rts);
    return;
  }
  // The device hears of a change only: the driver rewrites the MCR for
  // every byte it sends.
  if (controls_set_ && dtr == dtr_ && rts == rts_) return;
  if (dtr_ && !dtr) {
    FlushFor(kLastWordsMs);
    GiveTheReaderAMoment();
  }
  if (!controls_set_ || dtr != dtr_) {
    int bit = TIOCM_DTR;
    ioctl(in_fd_.get(), dtr ? TIOCMBIS : TIOCMBIC, &bit);
  }
  // RTS is only ever raised on the line: the driver lowers it as it closes
  // the port, and a modem on RTS/CTS would then stop passing the caller's
  // keys to the board. The end gives it back as it was found.
  if (rts && (!controls_set_ || !rts_)) {
    int bit = TIOCM_RTS;
    ioctl(in_fd_.get(), TIOCMBIS, &bit);
  }
  controls_set_ = true;
  dtr_ = dtr;
  rts_ = rts;
  lines_read_ = false;
}

void TtyLink::Configure(std::uint16_t divisor, std::uint8_t line_control) {
  termios mode{};
  if (divisor == 0 || tcgetattr(in_fd_.get(), &mode) != 0) return;
  static const tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD);
  mode.c_cflag |= kSizes[line_control & 3];
  if (line_control & uart::kLcrTwoStopBits) mode.c_cflag |= CSTOPB;
  if (line_control & uart::kLcrParity) {
    mode.c_cflag |= PARENB;
    if (!(line_control & uart::kLcrEvenParity)) mode.c_cflag |= PARODD;
  }
  tcsetattr(in_fd_.get(), TCSANOW, &mode);
  const unsigned rate = 115200u / divisor;
  SetExactSpeed(in_fd_, rate);
  // What the line carries in about 10 ms (ten bits a character), and never
  // less than a FIFO, in the door's queue and as much past it: XOFF and CTS
  // then stop output within about 20 ms of line time.
  line_bytes_per_second_ = rate / 10;
  in_flight_limit_ = std::max<std::size_t>(kQueueAtLowRates, rate / 10 / 100);
  SetOutputLimit(in_flight_limit_);
}

}  // namespace platform
