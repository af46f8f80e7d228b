// The console with no display: the screen memory still works, everything
// written is also streamed to standard error as UTF-8, and keys come from a
// descriptor when one is given (lines typed on standard input).
#pragma once

#include <string>

#include "platform/dos/console_device.h"
#include "platform/host/cp437.h"
#include "platform/host/unique_fd.h"

namespace platform {

class HeadlessConsoleDevice : public ConsoleDevice {
 public:
  // An invalid key_fd: no keyboard at all.
  explicit HeadlessConsoleDevice(BorrowedFd key_fd = BorrowedFd()) : key_fd_(key_fd) {}
  ~HeadlessConsoleDevice() override;

  std::optional<int> PollKey() override;
  void WaitForKey(int timeout_ms) override;
  KeySupply Supply() const override {
    return !key_fd_.valid() ? KeySupply::kExhausted : KeySupply::kAvailable;
  }
  void Show(const ScreenMemory&, int, int, bool) override { FlushText(); }
  void Stream(std::uint8_t byte) override;

 private:
  void FlushText();

  BorrowedFd key_fd_;
  Utf8Decoder decoder_;
  std::string text_;
};

}  // namespace platform
