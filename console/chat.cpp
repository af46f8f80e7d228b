/*
 * Runs a live chat between the sysop's keyboard and the caller's line, then puts the earlier
 * screen and prompt back. ChatMode chooses a split screen when the caller has ANSI, and a single
 * shared stream of text otherwise. In the split screen each half keeps its own cursor position in
 * Console, which has to match what was really written, because the one real cursor jumps between
 * the halves. Both modes read the local screen back to find the word to carry over when a row is
 * full.
 */
#include "console/chat.h"

#include "comm/modem.h"
#include "comm/uart.h"
#include "console/console_state.h"
#include "console/dos_shell.h"
#include "console/sysop_keys.h"
#include "platform/dos/console.h"
#include "platform/dos/multitasker.h"
#include "platform/dos/program_end.h"
#include "platform/pc/clock.h"
#include "platform/pc/screen_rect.h"
#include "session/door_session.h"
#include "session/outcome.h"
#include "term/ansi_probe.h"
#include "term/door_input.h"
#include "term/door_output.h"
#include "term/status_bar.h"

namespace console {
namespace {

constexpr std::uint8_t kEsc = 27, kFormFeed = 12, kCr = 13, kBs = 8;

// A side is identified by its colour; any colour but the sysop's selects the caller's half.
ChatSide& SideOf(int color) {
  return color == kSysopColor ? Console.sysop_side : Console.caller_side;
}

void Write(std::uint8_t c) {
  term::DoorWrite(std::string_view(reinterpret_cast<const char*>(&c), 1));
}

// Nothing waits on either side: give the rest of the time slice away.
void Idle() {
  if (platform::MultitaskerKind != platform::kNoMultitasker) platform::ReleaseTimeSlice();
}

// Moves a side to the start of its next row. Past the bottom, ChatScroll redraws the half and
// typing resumes at scroll_row. The closing cursor move is needed in both cases, since scrolling
// and wrapping leave the cursor elsewhere.
void NewLine(ChatSide& side) {
  ++side.row;
  side.column = 1;
  if (side.row > side.bottom) {
    ChatScroll(side.color);
    side.row = side.scroll_row;
  }
  term::DoorGotoXY(1, side.row);
}

// The side's column is the next cell to fill, so text occupies columns 1 to 79 and 80 means the
// row is full. A space due in column 79 starts a new row instead of being written, and a backspace
// stops at column 1.
void SideRules(ChatSide& side, std::uint8_t c) {
  if (c == kCr || (c == ' ' && side.column == 79)) {
    NewLine(side);
  } else if (c == kBs) {
    if (side.column != 1) {
      term::DoorWrite("\b \b");
      --side.column;
    }
  } else if (side.column < 80) {
    Write(c);
    ++side.column;
  } else {
    // The row is full: its text is read back from the screen, where each cell is a character byte
    // followed by an attribute byte, hence the step of two.
    platform::SaveScreenRect(1, side.row, 80, side.row, Console.ChatRowBuffer.data());
    std::string text;
    for (int i = 0; i < 79; ++i)
      text += static_cast<char>(Console.ChatRowBuffer[static_cast<std::size_t>(i) * 2]);
    std::string carry;
    WordWrap(text, c, carry);
    NewLine(side);
    term::DoorWrite(carry);
    // A carried word of 5 characters fills columns 1 to 5, so the next cell is 6; an empty carry
    // gives 1.
    side.column = static_cast<int>(carry.size()) + 1;
  }
}

// Colour and cursor are sent only when the typist changes; while one side keeps typing, the cursor
// already stands at its stored place.
void MakeActive(int& active, ChatSide& side) {
  if (active == side.color) return;
  active = side.color;
  term::DoorColor(side.color, 0);
  term::DoorGotoXY(side.column, side.row);
}

void SplitScreenChat() {
  term::DoorWrite(term::kAnsiClearScreen);  // FF is a line feed on xterm-family terminals
  term::DoorGotoXY(1, 11);
  term::DoorColor(14, 0);
  term::DoorWrite(std::string(80, '\xCD'));
  term::DoorGotoXY(33, 11);
  term::DoorWrite("[");
  term::DoorColor(10, 0);
  term::DoorWrite(" Chat Mode ");
  term::DoorColor(14, 0);
  term::DoorWrite("]");
  term::DoorGotoXY(1, 1);
  term::DoorColor(kSysopColor, 0);

  Console.sysop_side.column = 1;
  Console.sysop_side.row = 1;
  Console.caller_side.column = 1;
  Console.caller_side.row = 12;
  // Matches the colour and cursor position set above, so the sysop's first key needs no move.
  int active = kSysopColor;
  platform::Console& local = platform::TheConsole();
  for (;;) {
    if (local.KeyPressed() || (session::IsRemote() && comm::ComCharReady())) {
      const std::uint8_t c = term::DoorGetKey();
      // A form feed is dropped from either side, since echoing it would disturb the screen and the
      // tracked positions.
      if (c == kFormFeed) continue;
      if (term::LastKeyFromSysop()) {
        if (c == 0) continue;
        MakeActive(active, Console.sysop_side);
        if (c == kEsc) return;  // only the sysop's ESC ends chat
        SideRules(Console.sysop_side, c);
      } else {
        MakeActive(active, Console.caller_side);
        SideRules(Console.caller_side, c);
      }
    } else {
      // A caller who hangs up while nobody types ends the door now, not at
      // the sysop's next key.
      if (session::IsRemote() && !comm::ComCarrier()) term::EndForLostCarrier();
      Idle();
    }
  }
}

// A key of either side in line mode; false when it ends chat.
bool LineModeKey(std::uint8_t c, bool from_sysop) {
  // Space and backspace skip LineWrap, so a space typed in column 80 is written there and moves no
  // word. The caller's ESC is treated as an ordinary character.
  if (c == 0) return true;
  if (c == kCr) {
    term::DoorWriteLn("");
    term::DoorWriteLn("");
  } else if (c == kEsc && from_sysop) {
    return false;
  } else if (c == ' ' || c == kBs) {
    Write(c);
  } else {
    LineWrap(c);
  }
  return true;
}

void LineModeChat(std::int32_t period_start) {
  term::DoorWriteLn("");
  term::DoorWriteLn("Chat mode entered..........");
  term::DoorWriteLn("");
  platform::Console& local = platform::TheConsole();
  for (;;) {
    if (session::IsRemote() && !comm::ComCarrier()) {
      session::NoteOutcome(session::Outcome::kHungUp);
      platform::EndProgram(0);
    }
    const std::int32_t now = platform::SecondsSinceMidnight(platform::TheClock().Now());
    if (platform::SecondsFromTo(period_start, now) > 60) {
      term::DrawStatusBar(false);
      period_start = now;
    }
    // Both sides are polled in every pass, and the time slice is given away only when neither had
    // a key.
    bool busy = false;
    if (local.KeyPressed()) {
      busy = true;
      if (!LineModeKey(SysopKey(), true)) return;
    }
    if (session::IsRemote() && comm::ComCharReady()) {
      busy = true;
      // The result can be ignored: only a key from the sysop can end chat.
      LineModeKey(comm::ComGetChar(), false);
    }
    if (!busy) Idle();
  }
}

}  // namespace

// Keeps the last four rows of a half by redrawing them at its top. They must be copied from the
// local screen before the ten rows are erased. The 320 cells are 4 rows of 80, written without
// line breaks, so each row runs on into the next at the right margin. The cursor is left for
// NewLine to place.
void ChatScroll(int side_color) {
  const ChatSide& side = SideOf(side_color);
  platform::SaveScreenRect(1, side.bottom - 3, 80, side.bottom, Console.ChatRowBuffer.data());
  term::DoorGotoXY(1, side.top);
  for (int i = 0; i < 10; ++i) term::DoorWriteLn("\x1B[K");
  term::DoorGotoXY(1, side.top);
  term::DoorColor(side.color, 0);
  for (int cell = 0; cell < 320; ++cell)
    Write(Console.ChatRowBuffer[static_cast<std::size_t>(cell) * 2]);
}

// Takes the unfinished last word off a full row and returns it in carry with the new character
// added. With the last blank at index 74 of 79 characters, k is 75: five cells are erased, the
// blank included, and the four letters after it are carried. A space carries nothing, and a row
// without a blank carries just the new character.
void WordWrap(const std::string& row_text, std::uint8_t c, std::string& carry) {
  carry.clear();
  if (c == ' ') return;
  const std::size_t blank = row_text.rfind(' ');
  if (blank == std::string::npos) {
    term::DoorWriteLn("");
    carry = std::string(1, static_cast<char>(c));
    return;
  }
  const std::size_t k = blank + 1;  // counted from 1
  std::string erase;
  for (std::size_t i = 0; i < row_text.size() - k + 1; ++i) erase += "\b \b";
  term::DoorWrite(erase);
  carry = row_text.substr(k) + static_cast<char>(c);
}

void LineWrap(std::uint8_t c) {
  platform::Console& local = platform::TheConsole();
  if (local.WhereX() != 80) {
    Write(c);
    return;
  }
  std::uint8_t row[158];
  // WhereY counts within the window, so its top is added: top 3 and row 5 give screen row 7.
  const int screen_row = local.WindowTop() + local.WhereY() - 1;
  platform::SaveScreenRect(1, screen_row, 79, screen_row, row);
  int k = 0;
  // The search stops at column 2, so a blank in column 1 alone does not count and the character
  // simply goes into column 80.
  for (int column = 79; column >= 2; --column) {
    if (row[(column - 1) * 2] == ' ') {
      k = column;
      break;
    }
  }
  if (k == 0) {
    Write(c);
    return;
  }
  // With the blank in column 74, n is 5: columns 75 to 79 are erased, then rewritten on the next
  // row from the copy in row, followed by the new character.
  const int n = 79 - k;
  std::string erase;
  for (int i = 0; i < n; ++i) erase += "\b \b";
  term::DoorWrite(erase);
  term::DoorWriteLn(" ");
  for (int column = k + 1; column <= 79; ++column) Write(row[(column - 1) * 2]);
  Write(c);
}

void ChatMode() {
  Console.InChat = true;
  const std::int32_t period_start = platform::SecondsSinceMidnight(platform::TheClock().Now());
  platform::Console& local = platform::TheConsole();
  // The prompt and screen are saved before the probe or either chat mode can write anything.
  const PromptPlace prompt = RememberPrompt();
  platform::SaveScreenRect(1, 1, 80, 25, Console.ChatScreen.data());

  // A terminal that answers the probe does ANSI: from here on it gets
  // colours and cursor moves, which the split screen needs.
  bool split = session::DoorSession.AnsiGraphics;
  if (!split && term::DetectAnsi()) {
    session::DoorSession.AnsiGraphics = true;
    split = true;
  }
  if (split) {
    SplitScreenChat();
  } else {
    LineModeChat(period_start);
  }

  Console.InChat = false;
  if (!split) {
    term::DoorWriteLn("");
    term::DoorWriteLn("Chat mode ended..........");
    // Leaves the closing message readable for a second before the saved screen replaces it.
    local.Pause(1000);
  }
  ReturnToPrompt(Console.ChatScreen, prompt);
}

}  // namespace console
