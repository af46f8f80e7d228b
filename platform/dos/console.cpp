/*
 * Draws text into the video adapter's memory within a window, and reads keys from a device that
 * can be exchanged. Writing changes the memory and the cursor; the device gets the picture later,
 * when a refresh finds that the generation, cursor position or cursor shape differs from what was
 * last shown. A device that takes a stream also receives the bytes as they are written. A key
 * passes through peeked_key_ when it was only looked for, and an extended key leaves its second
 * half in pending_scan_code_. Key checks, string writes and pauses look for a pending break first,
 * which may end the program.
 */
#include "platform/dos/console.h"

#include <cstring>

#include "platform/dos/break_check.h"
#include "platform/dos/program_end.h"
#include "platform/pc/clock.h"
#include "platform/pc/virtual_pc.h"

namespace platform {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr int kKeyWaitMs = 250;

// A device with no keys, for a console that nobody has attached yet.
class NoDevice : public ConsoleDevice {
 public:
  std::optional<int> PollKey() override { return std::nullopt; }
  void WaitForKey(int) override {}
  // Being exhausted makes a blocking read end the program instead of waiting for ever, while
  // KeyPressed simply gives false.
  KeySupply Supply() const override { return KeySupply::kExhausted; }
};

NoDevice no_device;

}  // namespace

Console& TheConsole() {
  static Console* console = [] {
    // Never deleted, so the console is not destroyed with the other statics at exit. The keyless
    // device keeps device_ from being null.
    auto* c = new Console();
    c->Reset(&no_device);
    return c;
  }();
  return *console;
}

void Console::Reset(ConsoleDevice* device) {
  device_ = device ? device : &no_device;
  device_streams_ = device_->TakesStream();
  ScreenMemory& screen = Screen();
  screen.generation = 0;
  for (int i = 0; i < kScreenBytes; i += 2) {
    screen.bytes[i] = kBlank;
    screen.bytes[i + 1] = 7;
  }
  left_ = top_ = 1;
  right_ = kScreenColumns;
  bottom_ = kScreenRows;
  column_ = row_ = 1;
  attribute_ = startup_attribute_ = 7;
  pending_scan_code_.reset();
  peeked_key_.reset();
  TheVideoAdapter().cursor_shape = kDefaultCursorShape;
  TheVideoAdapter().startup_mode = device_->StartupVideoMode();
  TheVideoAdapter().snow_check = false;
  streaming_ = true;
  // No screen just reset to generation 0 matches this value, so the next Refresh draws it even if
  // nothing was written.
  shown_generation_ = ~0ull;
  shown_at_micros_ = 0;
}

void Console::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom) {
    return;
  }
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  column_ = left_;
  row_ = top_;
}

void Console::GotoXY(int column, int row) {
  int x = left_ + column - 1;
  int y = top_ + row - 1;
  if (column < 1 || row < 1 || x > right_ || y > bottom_) return;
  column_ = x;
  row_ = y;
}

void Console::TextColor(int color) {
  // Background bits 4 to 6 stay, the colour fills bits 0 to 3, and its 16 moves up to the blink
  // bit 7. On attribute 0x17, colour 20 gives 0x10 | 0x04 | 0x80 = 0x94; a colour below 16 clears
  // the blink.
  attribute_ =
      static_cast<std::uint8_t>((attribute_ & 0x70) | (color & 0x0F) | ((color & 0x10) << 3));
}

void Console::TextBackground(int color) {
  // Blink and foreground stay: background 3 on 0x94 gives 0x84 | 0x30 = 0xB4.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((color & 0x07) << 4));
}

void Console::ScrollWindowUp() {
  const std::size_t width = static_cast<std::size_t>(right_ - left_ + 1) * 2;
  std::uint8_t* bytes = Screen().bytes.data();
  // Goes from the top down, so each row is copied before it is overwritten. Columns outside the
  // window are not touched, and a window of one row is only blanked.
  for (int y = top_; y < bottom_; ++y) {
    std::memmove(bytes + ScreenMemory::Offset(left_, y), bytes + ScreenMemory::Offset(left_, y + 1),
                 width);
  }
  // FillRow also raises the generation, which makes the rows moved above count as a change.
  FillRow(bottom_, left_);
}

void Console::FillRow(int row, int from_column) {
  std::uint8_t* cell = Screen().bytes.data() + ScreenMemory::Offset(from_column, row);
  for (int x = from_column; x <= right_; ++x, cell += 2) {
    cell[0] = kBlank;
    cell[1] = attribute_;
  }
  ++Screen().generation;
}

void Console::NewLine() {
  // The column stays as it is: a line feed alone only moves down, which is why WriteLine sends CR
  // as well.
  if (row_ < bottom_) {
    ++row_;
  } else {
    ScrollWindowUp();
  }
}

void Console::WriteChar(std::uint8_t ch) {
  // Comes before the switch so that the device receives the control codes too.
  if (streaming_ && device_streams_) device_->Stream(ch);
  switch (ch) {
    case '\r':
      column_ = left_;
      return;
    case '\n':
      NewLine();
      return;
    case 7:
      device_->Beep();
      return;
    case 8:
      if (column_ > left_) --column_;
      return;
    default:
      Screen().Put(column_, row_, ch, attribute_);
      // The wrap happens at once, not at the next character: in a window 40 columns wide, the 40th
      // character already moves the cursor to the next row, and on the bottom row it scrolls the
      // window.
      if (++column_ > right_) {
        column_ = left_;
        NewLine();
      }
  }
}

void Console::WriteString(std::string_view text) {
  CheckPendingSignals();
  for (char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void Console::WriteLine(std::string_view text) {
  WriteString(text);
  WriteChar('\r');
  WriteChar('\n');
}

void Console::WriteMessage(std::string_view text) {
  WriteLine(text);
  device_->Message(text);
}

bool Console::TakeExtendedKey(int scan_code) {
  // KeyPressed fills peeked_key_, so the comparison must follow it. While a scan code is pending
  // nothing is taken, since the next read has to deliver that half first.
  if (pending_scan_code_ || !KeyPressed() || peeked_key_ != kExtendedKey + scan_code) return false;
  peeked_key_.reset();
  return true;
}

void Console::ChangeDevice(ConsoleDevice* device) {
  device_ = device ? device : &no_device;
  device_streams_ = device_->TakesStream();
  // Forces a full drawing on the new device although the screen is unchanged. A key already peeked
  // from the old device is kept.
  shown_generation_ = ~0ull;
  shown_at_micros_ = 0;
}

void Console::ClearWindow() {
  for (int y = top_; y <= bottom_; ++y) FillRow(y, left_);
  column_ = left_;
  row_ = top_;
}

void Console::ClearToEndOfLine() {
  FillRow(row_, column_);
}

std::optional<int> Console::TakeDeviceKey() {
  if (peeked_key_) {
    std::optional<int> key = peeked_key_;
    peeked_key_.reset();
    return key;
  }
  return device_->PollKey();
}

bool Console::KeyPressed() {
  CheckPendingSignals();
  if (pending_scan_code_ || peeked_key_) return true;
  // The caller's output leaves before the sysop's screen is drawn: a frame
  // on a slow terminal does not hold it back.
  ServiceDevices(ServicePoint::kWait);
  RefreshWithinAFrame();
  peeked_key_ = device_->PollKey();
  CheckPendingSignals();  // the device may have seen Ctrl-Break
  return peeked_key_.has_value();
}

void Console::WaitForKeyOrEnd() {
  // The key check comes before the look at the supply, so a key already peeked is still delivered
  // when the device is exhausted.
  while (!KeyPressed()) {
    if (device_->Supply() == KeySupply::kExhausted) {
      // Nothing can ever answer: end instead of waiting for ever, with the
      // code of a program that could not do its work.
      WriteMessage("\a\a\xFE ERROR: No local keyboard to read from!");
      EndProgram(kNoKeyboardExitCode);
    }
    device_->WaitForKey(kKeyWaitMs);
  }
}

std::uint8_t Console::ReadKey() {
  if (pending_scan_code_) {
    std::uint8_t scan = *pending_scan_code_;
    pending_scan_code_.reset();
    return scan;
  }
  WaitForKeyOrEnd();
  // A key must be there: no scan code was pending, so the wait can only have returned because
  // peeked_key_ is filled.
  int key = *TakeDeviceKey();
  if (key >= kExtendedKey) {
    // The key is handed out in two reads: kExtendedKey + 59 gives 0 now and 59 next time.
    pending_scan_code_ = static_cast<std::uint8_t>(key - kExtendedKey);
    return 0;
  }
  return static_cast<std::uint8_t>(key);
}

std::string Console::ReadLine() {
  std::string line;
  for (;;) {
    std::uint8_t ch = ReadKey();
    if (ch == 0) {
      ReadKey();  // an extended key has no place in a line
    } else if (ch == '\r') {
      WriteChar('\r');
      WriteChar('\n');
      return line;
    } else if (ch == 8) {
      if (!line.empty()) {
        line.pop_back();
        WriteString("\b \b");
      }
    } else if (ch >= 0x20 && line.size() < kMaxConsoleLine) {
      // Other control codes are ignored, and in a full line further characters are dropped without
      // echo, while Backspace and Enter still work.
      line += static_cast<char>(ch);
      WriteChar(ch);
    }
  }
}

void Console::Pause(int milliseconds) {
  CheckPendingSignals();
  Refresh();
  ServiceDevices(ServicePoint::kWait);  // what was sent before the pause goes out before it
  Clock& clock = TheClock();
  const std::uint64_t end =
      clock.MonotonicMicros() + static_cast<std::uint64_t>(milliseconds) * 1000;
  for (std::uint64_t now = clock.MonotonicMicros(); now < end; now = clock.MonotonicMicros()) {
    // Rounded up, so that a rest below a millisecond sleeps 1 instead of spinning on 0: 1500
    // microseconds left give 2. The loop reads the clock again in case a sleep ends early.
    clock.Sleep(static_cast<int>((end - now + 999) / 1000));
    CheckPendingSignals();
  }
}

void Console::SetCursorShape(std::uint16_t shape) {
  TheVideoAdapter().cursor_shape = shape;
}

bool Console::ShownAsItIs() const {
  return TheVideoAdapter().memory.generation == shown_generation_ && column_ == shown_column_ &&
         row_ == shown_row_ && TheVideoAdapter().cursor_shape == shown_shape_;
}

void Console::RefreshWithinAFrame() {
  if (ShownAsItIs()) return;
  // While keys or output pour in, the screen is drawn at a frame rate, not a
  // key rate; the wait that follows shows the last of it (ReleaseTimeSlice).
  const std::uint64_t now = TheClock().MonotonicMicros();
  // The limit is 1000000 / 60 = 16666 microseconds: a change seen 10000 after the last drawing
  // made here stays undrawn until a later call.
  if (now - shown_at_micros_ < kFrameMicros) return;
  shown_at_micros_ = now;
  Refresh();
}

void Console::Refresh() {
  if (ShownAsItIs()) return;
  shown_generation_ = Screen().generation;
  shown_column_ = column_;
  shown_row_ = row_;
  shown_shape_ = TheVideoAdapter().cursor_shape;
  device_->Show(Screen(), column_, row_, (TheVideoAdapter().cursor_shape & kHiddenCursorBit) == 0);
}

}  // namespace platform
