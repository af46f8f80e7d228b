// The local text console: a window on the screen memory, a current text
// attribute, a cursor, writes with wrap and scroll, and the local keyboard.
// Positions are 1-based and relative to the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/console_device.h"
#include "platform/pc/video_adapter.h"

namespace platform {

inline constexpr std::size_t kMaxConsoleLine = 126;
// The end of a program that reads a key where no key can ever come.
inline constexpr int kNoKeyboardExitCode = 1;

class Console {
 public:
  // Starts as a DOS console does: whole screen as window, attribute 7.
  void Reset(ConsoleDevice* device);
  ConsoleDevice& Device() { return *device_; }
  // Whether anybody sees the screen memory: a headless door's nobody does.
  bool Seen() const { return device_->ShowsScreen(); }

  // The adapter's text memory, which the console draws on.
  ScreenMemory& Screen() { return TheVideoAdapter().memory; }

  // Window in screen coordinates; an impossible rectangle is ignored. The
  // cursor goes to column 1, row 1 of the new window.
  void SetWindow(int left, int top, int right, int bottom);
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }

  // A move outside the window leaves the cursor where it is.
  void GotoXY(int column, int row);
  int WhereX() const { return column_ - left_ + 1; }
  int WhereY() const { return row_ - top_ + 1; }

  std::uint8_t Attribute() const { return attribute_; }
  void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
  // Foreground 0 to 15 (16 and above add blink), background 0 to 7.
  void TextColor(int color);
  void TextBackground(int color);
  // Back to the attribute in force at start-up.
  void NormVideo() { attribute_ = startup_attribute_; }

  // CR, LF, BEL and BS act; every other code shows as its glyph.
  void WriteChar(std::uint8_t ch);
  void WriteString(std::string_view text);
  void WriteLine(std::string_view text);  // the text, then CR LF
  // A line for the sysop: written as WriteLine, and given to a device that
  // shows no screen.
  void WriteMessage(std::string_view text);
  void ClearWindow();
  void ClearToEndOfLine();

  bool KeyPressed();
  // Waits for a key; a key without a character gives 0, then its scan code.
  std::uint8_t ReadKey();
  // A line typed with echo: Backspace erases, Enter ends, at most 126
  // characters.
  std::string ReadLine();
  void Pause(int milliseconds);

  // The hardware cursor's shape as the BIOS keeps it (start line in the high
  // byte, end line in the low byte; bit 13 hides it).
  std::uint16_t CursorShape() const { return TheVideoAdapter().cursor_shape; }
  void SetCursorShape(std::uint16_t shape);

  int StartupVideoMode() const { return TheVideoAdapter().startup_mode; }
  bool SnowCheck() const { return TheVideoAdapter().snow_check; }
  void SetSnowCheck(bool on) { TheVideoAdapter().snow_check = on; }

  // Takes the waiting key when it is this extended key (a hot key looked
  // for while the door is busy); any other key stays for the next read.
  bool TakeExtendedKey(int scan_code);

  // Keeps the screen and everything else, and shows them on another device.
  void ChangeDevice(ConsoleDevice* device);

  // Whether writes also reach a device that shows text as a stream (the
  // headless console with a keyboard); the status bar is drawn without it.
  void SetStreaming(bool on) { streaming_ = on; }

  // Shows the screen on the device when anything changed since last time.
  void Refresh();
  // The same, at most once a frame (about 60 times a second): for the
  // checks made at every key.
  void RefreshWithinAFrame();

 private:
  void NewLine();
  void ScrollWindowUp();
  // Blanks in the current attribute from this column to the window's edge.
  void FillRow(int row, int from_column);
  void WaitForKeyOrEnd();
  std::optional<int> TakeDeviceKey();

  ConsoleDevice* device_ = nullptr;
  int left_ = 1, top_ = 1, right_ = kScreenColumns, bottom_ = kScreenRows;
  int column_ = 1, row_ = 1;  // screen coordinates
  std::uint8_t attribute_ = 7;
  std::uint8_t startup_attribute_ = 7;
  std::optional<std::uint8_t> pending_scan_code_;
  std::optional<int> peeked_key_;
  bool streaming_ = true;
  bool device_streams_ = false;  // the device takes the stream of bytes
  bool ShownAsItIs() const;
  static constexpr std::uint64_t kFrameMicros = 1000000 / 60;
  std::uint64_t shown_generation_ = ~0ull;
  std::uint64_t shown_at_micros_ = 0;
  int shown_column_ = 0, shown_row_ = 0;
  std::uint16_t shown_shape_ = 0;
};

// The programs' one console.
Console& TheConsole();

}  // namespace platform
