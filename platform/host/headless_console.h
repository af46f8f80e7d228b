// The console with no display: the screen memory still works and standard
// error gets UTF-8 text. With keys from a descriptor (the sysop typing lines
// on standard input) it shows everything written, as a line console does;
// without, only the sysop's messages, nothing of the caller's screen.
#pragma once

#include <deque>
#include <string>

#include "platform/host/unique_fd.h"
#include "platform/pc/console_device.h"
#include "platform/pc/cp437.h"

namespace platform {

class HeadlessConsoleDevice : public ConsoleDevice {
 public:
  // An invalid key_fd: no keyboard at all.
  explicit HeadlessConsoleDevice(BorrowedFd key_fd = BorrowedFd())
      : key_fd_(key_fd), line_console_(key_fd.valid()) {}
  ~HeadlessConsoleDevice() override;

  std::optional<int> PollKey() override;
  void WaitForKey(int timeout_ms) override;
  KeySupply Supply() const override {
    return !key_fd_.valid() ? KeySupply::kExhausted : KeySupply::kAvailable;
  }
  // Messages go to standard error, never the caller's screen; none at all
  // while silenced (standard error is the caller's own terminal).
  void Message(std::string_view line) override;
  void Silence() { silent_ = true; }
  void Show(const ScreenMemory&, int, int, bool) override { FlushText(); }
  void Stream(std::uint8_t byte) override;
  bool TakesStream() const override { return line_console_; }
  bool ShowsScreen() const override { return line_console_; }

 private:
  void FlushText();
  void WriteText(std::string text);

  BorrowedFd key_fd_;
  bool line_console_;
  Utf8Decoder decoder_;
  std::deque<int> typed_;  // keys decoded and not yet taken
  bool silent_ = false;
  std::string text_;
};

}  // namespace platform
