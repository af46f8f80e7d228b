/*
 * Draws the bar on the bottom two rows and leaves the sysop's cursor, color and typing window
 * ready for the door's text. DrawStatusBar first asks StillShown whether a redraw would change
 * anything; if so, it hides the cursor, draws the help or the information in a window of its own,
 * restores the cursor and has RememberDraw record the result for the next comparison. HelpMode
 * picks the content, and SavedCursorShape carries the cursor's shape from hiding to restoring.
 */
#include "console/status_bar.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/dos/console.h"
#include "platform/pc/video_bios.h"
#include "session/door_session.h"

namespace console {

bool HelpMode = false;
std::int32_t SavedCursorShape = -1;

namespace {

constexpr std::uint16_t kNoCursor = 0x2000;

// A number right-aligned in three positions, longer ones in full.
std::string Width3(int value) {
  // The padding also wipes old digits when the bar is redrawn without clearing: 99 after 100 is
  // written as a blank and two digits.
  std::string text = std::to_string(value);
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

void Item(int column, int bar_row, const std::string& text) {
  platform::Console& console = platform::TheConsole();
  console.GotoXY(column, bar_row);
  console.WriteString(text);
}

// Read a single time, before the first hide. A later read could return the hidden shape, and
// RestoreCursor would then keep the cursor hidden.
void ReadShapeOnce() {
  if (SavedCursorShape == -1) SavedCursorShape = platform::BiosReadCursorShape();
}

void DrawInformation(int minutes_on) {
  const session::DoorSessionRecord& s = session::DoorSession;
  Item(2, 1, s.UserName + " ");
  // Centers the title on column 40: one of 20 characters starts at 40 - 10 = 30. The rate below is
  // centered on column 55 in the same way.
  Item(40 - static_cast<int>(s.DoorTitle.size() / 2), 1, s.DoorTitle);
  Item(66, 1, "Time On  : " + Width3(minutes_on));
  Item(2, 2, "Security Level: " + std::to_string(s.SecurityLevel));
  Item(33, 2, "[HOME] For Help");
  std::string rate = !session::IsRemote() ? "(LOCAL)" : "(" + std::to_string(s.BaudRate) + ")";
  Item(55 - static_cast<int>(rate.size() / 2), 2, rate);
  Item(66, 2, "Time Left :" + Width3(s.MinutesAllowed - minutes_on));
}

// What the last full draw showed, so an unchanged bar is not drawn again at
// every key: the values it was made of, and its two rows as they came out.
struct DrawnBar {
  bool valid = false;
  bool help = false;
  std::string name, title;
  int minutes_on = 0, security = 0, minutes_allowed = 0;
  std::int32_t rate = 0;
  std::array<std::uint8_t, 2 * 160> cells{};
};
DrawnBar drawn;

constexpr int kBarOffset = platform::ScreenMemory::Offset(1, 24);

// The bar as it stands would come out the same, and nothing around it
// (window, cursor shape) would change: a draw without clearing can be left out.
bool StillShown(int minutes_on) {
  const session::DoorSessionRecord& s = session::DoorSession;
  platform::Console& console = platform::TheConsole();
  if (!drawn.valid || HelpMode != drawn.help || s.UserName != drawn.name ||
      s.DoorTitle != drawn.title || minutes_on != drawn.minutes_on ||
      s.SecurityLevel != drawn.security || s.MinutesAllowed != drawn.minutes_allowed ||
      s.BaudRate != drawn.rate)
    return false;
  // A full draw also sets this window and the cursor shape, so skipping it is right only if both
  // are already in place.
  if (console.WindowLeft() != 1 || console.WindowTop() != 1 || console.WindowRight() != 80 ||
      console.WindowBottom() != 23)
    return false;
  if (SavedCursorShape == -1 || platform::BiosReadCursorShape() != SavedCursorShape) return false;
  // Equal values are not enough: other output may have overwritten the two rows, so their
  // characters and attributes are compared too.
  return std::memcmp(console.Screen().bytes.data() + kBarOffset, drawn.cells.data(),
                     drawn.cells.size()) == 0;
}

// Notes what a full draw just showed.
void RememberDraw(int minutes_on) {
  const session::DoorSessionRecord& s = session::DoorSession;
  drawn.valid = true;
  drawn.help = HelpMode;
  drawn.name = s.UserName;
  drawn.title = s.DoorTitle;
  drawn.minutes_on = minutes_on;
  drawn.security = s.SecurityLevel;
  drawn.minutes_allowed = s.MinutesAllowed;
  drawn.rate = s.BaudRate;
  std::memcpy(drawn.cells.data(), platform::TheConsole().Screen().bytes.data() + kBarOffset,
              drawn.cells.size());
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
  platform::BiosSetCursorShape(static_cast<std::uint16_t>(SavedCursorShape));
}

void DrawStatusBar(bool clear) {
  platform::Console& console = platform::TheConsole();
  const int minutes_on = session::MinutesOn();
  if (!clear && StillShown(minutes_on)) return;
  HideCursor();
  // Position and color are read before the window changes, because WhereX and WhereY count from
  // the current window's corner. For the same reason the window of rows 1 to 23 is set again below
  // before GotoXY.
  const int column = console.WhereX();
  const int row = console.WhereY();
  const std::uint8_t attribute = console.Attribute();

  console.SetStreaming(false);
  console.SetWindow(1, 24, 80, 25);
  console.SetAttribute(0x70);
  if (clear) console.ClearWindow();
  if (HelpMode) {
    DrawHelp();
  } else {
    DrawInformation(minutes_on);
  }

  console.SetWindow(1, 1, 80, 23);
  console.GotoXY(column, row);
  console.SetAttribute(attribute);
  console.SetStreaming(true);
  RestoreCursor();
  // Comes last, since it copies the two finished rows from screen memory.
  RememberDraw(minutes_on);
}

void ResetStatusBar() {
  HelpMode = false;
  SavedCursorShape = -1;
  // Clears valid as well, so the next DrawStatusBar draws in full.
  drawn = DrawnBar{};
}

}  // namespace console
