// A caller's link over a host descriptor: a socket, standard I/O, or (as
// TtyLink) a serial device or pty. CTS always and DCD while the connection
// is open, unless the device says otherwise; dropping DTR ends the
// connection the way the link can.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/idle_wait.h"
#include "platform/host/output_queue.h"
#include "platform/host/raw_terminal.h"
#include "platform/host/telnet.h"
#include "platform/host/unique_fd.h"
#include "platform/pc/cp437.h"
#include "platform/pc/serial_link.h"

namespace platform {

// Each link is a source of the idle wait while it lives: its input, room
// for the output it holds, the end of its connection.
class FdLink : public SerialLink, protected IdleWaitSource {
 public:
  // A connection the link owns (a socket both ways), closed at the end.
  // utf8: the caller's terminal is UTF-8; code page 437 glyphs go to it as
  // UTF-8 and come back as code page 437 (control codes and escape
  // sequences are ASCII and pass unchanged).
  FdLink(UniqueFd fd, bool telnet, bool utf8 = false);
  // Descriptors the link was given (standard input and output, or the
  // board's socket or terminal): left open, their flags untouched, a
  // terminal in raw mode only while the link lives.
  FdLink(BorrowedFd in_fd, BorrowedFd out_fd, bool telnet, bool utf8 = false);
  ~FdLink() override;

  // Sends the telnet offer of a door that answered the call itself.
  void OfferTelnet();

  void Fetch() override;
  void Flush() override;
  void Drain(int max_ms) override { FlushFor(max_ms); }
  bool InputReady() const override { return !input_.empty(); }
  std::uint8_t TakeInput() override;
  bool CanTransmit() override;
  void Transmit(std::uint8_t byte) override;
  void TransmitBlock(const std::uint8_t* bytes, std::size_t count) override;
  bool Carrier() override { return !closed_; }
  bool ClearToSend() override { return true; }
  void SetModemControl(bool dtr, bool rts) override;

 protected:
  void AddToWait(std::vector<pollfd>& fds, int& timeout_ms) override;
  // The wait's descriptors: input when the link has none left, and room for
  // output when it holds some and wait_for_room is set.
  void AddDescriptorsToWait(std::vector<pollfd>& fds, int& timeout_ms, bool wait_for_room);

  // Ends the connection: the caller is gone, or DTR was dropped. What the
  // caller sent before going is kept for the door to read.
  void Hangup();
  // Writes what it can of the output without blocking longer than wait_ms.
  void FlushFor(int wait_ms);
  // On a terminal, a pause for its reader to take the last bytes.
  void GiveTheReaderAMoment();
  // Writes at most max_bytes of the output, as much as the descriptor takes
  // now; the bytes written.
  std::size_t FlushUpTo(std::size_t max_bytes);

  bool OutputPending() const { return !closed_ && !output_.empty(); }
  // How much output the link holds past the UART before it says the
  // transmitter is busy.
  void SetOutputLimit(std::size_t bytes) { max_output_ = bytes; }

  UniqueFd owned_;  // the connection, when the link owns it
  BorrowedFd in_fd_, out_fd_;
  bool closed_ = false;
  bool end_unseen_ = false;  // the connection ended and no wait has returned since
  bool dtr_ = false;
  std::unique_ptr<RawTerminal> in_mode_, out_mode_;  // out_mode_ is given back first

 private:
  void Start(bool telnet);
  bool owns() const { return owned_.valid(); }

  bool in_is_socket_ = false, out_is_socket_ = false;
  bool out_is_terminal_ = false;
  void TakeIn(std::string_view data);

  std::unique_ptr<TelnetFilter> telnet_;
  // A socket's reader is woken once a write: 32 KB writes halve the wake-ups
  // of 16 KB ones, which cost a fast caller a tenth of the door's time.
  std::size_t max_output_ = 32 * 1024;
  bool after_cr_ = false;  // the last byte taken in was a CR
  bool utf8_ = false;
  Utf8Decoder decoder_;
  std::deque<std::uint8_t> input_;
  OutputQueue output_;
};

class TtyLink : public FdLink {
 public:
  // Opens a serial device or pty; nullptr (with errno set) when it cannot.
  static std::unique_ptr<TtyLink> Open(const std::string& path, bool telnet, bool utf8 = false);
  // The board's terminal descriptor: borrowed, given back as it was.
  static std::unique_ptr<TtyLink> Borrow(BorrowedFd fd, bool telnet, bool utf8 = false);
  ~TtyLink() override;

  // A pty has no modem lines: its carrier is there while its other side is
  // open and dropping DTR ends the connection, as on a socket. The lines of
  // a serial device are read once a service pass, and set when they change.
  void Fetch() override;
  void Flush() override;
  bool Carrier() override;
  bool ClearToSend() override;
  void SetModemControl(bool dtr, bool rts) override;
  // The divisor's rate exactly, and the word format.
  void Configure(std::uint16_t divisor, std::uint8_t line_control) override;

 protected:
  // Output held back for the line's rate goes out when the line has room
  // for a queue's worth, however long the door sleeps; a serial port's
  // carrier is read, not told: it is looked at twice a second, and a low
  // CTS every 20 ms.
  void AddToWait(std::vector<pollfd>& fds, int& timeout_ms) override;

 private:
  // A FIFO's worth: the most the link holds at low rates.
  static constexpr std::size_t kQueueAtLowRates = 16;

  // What may be written now so that no more than about 10 ms of line time
  // is on its way past the door: a serial port says what it still holds; a
  // pty takes everything at once, so the door writes at the line's rate.
  std::size_t Allowance();
  // How soon the line has room for output again, in milliseconds.
  int RoomInMs();

  TtyLink(UniqueFd fd, bool telnet, bool utf8);
  TtyLink(BorrowedFd fd, bool telnet, bool utf8);
  void Start();
  bool ModemLines(int* lines) const;
  int Lines();

  std::unique_ptr<RawTerminal> mode_;
  bool modem_lines_ = false;
  int lines_at_open_ = 0;
  int lines_ = 0;
  bool lines_read_ = false;
  bool controls_set_ = false;
  bool rts_ = false;
  bool is_pty_ = false;
  std::size_t line_bytes_per_second_ = 0;  // 0 until the line is configured
  std::size_t in_flight_limit_ = kQueueAtLowRates;
  double credit_ = 0;              // bytes a pty may still be given at the line's rate
  std::int64_t credit_at_ns_ = 0;  // when the credit was last counted
};

}  // namespace platform
