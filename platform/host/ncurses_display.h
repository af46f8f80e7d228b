// The sysop's display on the controlling terminal through ncursesw: the
// screen memory in PC colours and glyphs, and keys decoded by terminfo and
// mapped to PC keys and scan codes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/host/sysop_display.h"

namespace platform {

class NcursesDisplay : public SysopDisplay {
 public:
  // Opens /dev/tty; nullptr when there is no usable terminal. on_break runs
  // for a Ctrl-C typed there.
  static std::unique_ptr<NcursesDisplay> Open(void (*on_break)());
  ~NcursesDisplay() override;

  std::optional<int> PollKey() override;
  void WaitForKey(int timeout_ms) override;
  void Show(const ScreenMemory& screen, int column, int row, bool cursor_visible) override;
  void Beep() override;
  int Descriptor() const override;
  void Suspend() override;  // endwin
  void Resume() override;
  void Close(const ScreenMemory& screen) override;

 private:
  NcursesDisplay() = default;
  std::optional<int> DecodeNextKey();
  // Rows 1 to up_to_row, without the blank rows at their end.
  void PrintScreenToTerminal(const ScreenMemory& screen, int up_to_row);

  struct Terminal;
  std::unique_ptr<Terminal> terminal_;
  void (*on_break_)() = nullptr;
  std::deque<int> keys_;
  // The door asks at every caller key; after a read that found no key the
  // terminal is read again a quarter millisecond later at the soonest, so a
  // caller's paste does not cost a system call a byte, while a sysop's key
  // still shows at once and a sysop's paste is read key after key.
  static constexpr std::int64_t kReadIntervalNs = 250'000;
  std::int64_t last_empty_read_ns_ = -kReadIntervalNs;  // monotonic
  // Draws the terminal line `line` from screen row y.
  void DrawRow(const ScreenMemory& screen, int line, int y, int top, int left, int columns);
  // What each terminal line showed at the last draw, so a draw touches only
  // the rows that changed (a key changes one or two of them).
  std::array<std::uint8_t, kScreenBytes> drawn_{};
  std::array<int, kScreenRows> drawn_row_of_line_{};  // 0: the line must be drawn
  void ForgetDrawnRows() { drawn_row_of_line_.fill(0); }
  const ScreenMemory* last_screen_ = nullptr;
  int last_column_ = 1, last_row_ = 1;
  bool last_cursor_visible_ = true;
  bool closed_ = false;
};

}  // namespace platform
