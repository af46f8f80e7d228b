/*
 * Draws the sysop's status bar in a window over rows 24 and 25 and puts the main window, colour
 * and cursor back afterwards. DrawStatusBar skips the work when StillShown finds that the values,
 * the window, the cursor shape and the bar's screen bytes all match the last draw. Otherwise it
 * draws one of two layouts and RememberDraw notes the result in Term.drawn for the next call.
 */
#include "term/status_bar.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/dos/console.h"
#include "platform/pc/video_bios.h"
#include "session/door_session.h"
#include "term/term_state.h"

namespace term {

namespace {

// Bit 5 of the high byte tells the PC BIOS to show no cursor.
constexpr std::uint16_t kNoCursor = 0x2000;

// A number right-aligned in three positions, longer ones in full.
std::string Width3(int value) {
  // 45 gives " 45" and 1440 stays "1440".
  std::string text = std::to_string(value);
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

// Rows count inside the bar's window, so bar_row 1 is screen row 24; this works only between
// DrawStatusBar's two SetWindow calls.
void Item(int column, int bar_row, const std::string& text) {
  platform::Console& console = platform::TheConsole();
  console.GotoXY(column, bar_row);
  console.WriteString(text);
}

// Must run before the first hide: a shape read after it would be the hidden one, and RestoreCursor
// would keep the cursor invisible.
void ReadShapeOnce() {
  if (Term.SavedCursorShape == -1) Term.SavedCursorShape = platform::BiosReadCursorShape();
}

void DrawInformation(int minutes_on) {
  const session::DoorSessionRecord& s = session::DoorSession;
  Item(2, 1, s.UserName + " ");
  // Centred near column 40: a title of 10 characters starts at column 35.
  Item(40 - static_cast<int>(s.DoorTitle.size() / 2), 1, s.DoorTitle);
  Item(66, 1, "Time On  : " + Width3(minutes_on));
  Item(2, 2, "Security Level: " + std::to_string(s.SecurityLevel));
  Item(33, 2, "[HOME] For Help");
  std::string rate = !session::IsRemote() ? "(LOCAL)" : "(" + std::to_string(s.BaudRate) + ")";
  Item(55 - static_cast<int>(rate.size() / 2), 2, rate);
  Item(66, 2, "Time Left :" + Width3(s.MinutesAllowed - minutes_on));
}

// From here Term.drawn.cells covers both rows: 80 cells each, a character and a colour byte per
// cell.
constexpr int kBarOffset = platform::ScreenMemory::Offset(1, 24);

// The bar as it stands would come out the same, and nothing around it
// (window, cursor shape) would change: a draw without clearing can be left out.
bool StillShown(int minutes_on) {
  const session::DoorSessionRecord& s = session::DoorSession;
  platform::Console& console = platform::TheConsole();
  if (!Term.drawn.valid || Term.HelpMode != Term.drawn.help || s.UserName != Term.drawn.name ||
      s.DoorTitle != Term.drawn.title || minutes_on != Term.drawn.minutes_on ||
      s.SecurityLevel != Term.drawn.security || s.MinutesAllowed != Term.drawn.minutes_allowed ||
      s.BaudRate != Term.drawn.rate)
    return false;
  // A full draw leaves this window set, so with another one skipping would change the outcome.
  if (console.WindowLeft() != 1 || console.WindowTop() != 1 || console.WindowRight() != 80 ||
      console.WindowBottom() != 23)
    return false;
  if (Term.SavedCursorShape == -1 || platform::BiosReadCursorShape() != Term.SavedCursorShape)
    return false;
  // Catches anything else that has written over the bar since.
  return std::memcmp(console.Screen().bytes.data() + kBarOffset, Term.drawn.cells.data(),
                     Term.drawn.cells.size()) == 0;
}

// Notes what a full draw just showed.
void RememberDraw(int minutes_on) {
  const session::DoorSessionRecord& s = session::DoorSession;
  Term.drawn.valid = true;
  Term.drawn.help = Term.HelpMode;
  Term.drawn.name = s.UserName;
  Term.drawn.title = s.DoorTitle;
  Term.drawn.minutes_on = minutes_on;
  Term.drawn.security = s.SecurityLevel;
  Term.drawn.minutes_allowed = s.MinutesAllowed;
  Term.drawn.rate = s.BaudRate;
  // Taken from the screen itself, so it must follow the drawing.
  std::memcpy(Term.drawn.cells.data(), platform::TheConsole().Screen().bytes.data() + kBarOffset,
              Term.drawn.cells.size());
}

void DrawHelp() {
  Item(2, 1, "[F6] Take 5 Minutes");
  Item(30, 1, "[ALT]+[D] Drop To DOS");
  Item(65, 1, "[F9] Quit Door");
  Item(2, 2, "[F7] Give 5 Minutes");
  Item(30, 2, "[F10] Chat Mode");
}

}  // namespace

void HideCursor() {
  ReadShapeOnce();
  platform::BiosSetCursorShape(kNoCursor);
}

void RestoreCursor() {
  ReadShapeOnce();
  platform::BiosSetCursorShape(static_cast<std::uint16_t>(Term.SavedCursorShape));
}

void DrawStatusBar(bool clear) {
  platform::Console& console = platform::TheConsole();
  // Read once, so the check, the drawing and the note agree even if the minute changes meanwhile.
  const int minutes_on = session::MinutesOn();
  if (!clear && StillShown(minutes_on)) return;
  HideCursor();
  // Saved before the window changes, as the bar's own writes move the cursor and set another
  // colour.
  const int column = console.WhereX();
  const int row = console.WhereY();
  const std::uint8_t attribute = console.Attribute();

  console.SetStreaming(false);
  console.SetWindow(1, 24, 80, 25);
  console.SetAttribute(0x70);
  // Without clearing, cells between the items keep their old text, so a change of layout needs
  // clear.
  if (clear) console.ClearWindow();
  if (Term.HelpMode) {
    DrawHelp();
  } else {
    DrawInformation(minutes_on);
  }

  console.SetWindow(1, 1, 80, 23);
  console.GotoXY(column, row);
  console.SetAttribute(attribute);
  console.SetStreaming(true);
  RestoreCursor();
  RememberDraw(minutes_on);
}

}  // namespace term
