/*
 * Draws the two-line status bar in rows 24 and 25 and compares the text with golden rows, column
 * by column. The texts come from the global session, the fake clock and the help flag, so the
 * tests set those first and then draw. Other tests cover titles and times that do not fit their
 * fields, and check that drawing leaves the caller's window, cursor and colours as they were.
 */
#include "term/status_bar.h"

#include <gtest/gtest.h>

#include "platform/dos/console.h"
#include "session/door_session.h"
#include "support/door_fixture.h"
#include "term/term_state.h"

namespace {

using session::DoorSession;

class StatusBarTest : public testing_support::DoorFixture {
 protected:
  StatusBarTest() {
    term::ResetTerm();
    platform::TheConsole().SetWindow(1, 1, 80, 23);
    DoorSession.UserName = "John Doe";
    DoorSession.DoorTitle = "Quorvel V1.0";
    DoorSession.SecurityLevel = 10;
    // Logon time and clock start out equal, so time on is 0 until a test moves the clock.
    DoorSession.LogonTime = {12, 0, 0};
    clock_.SetTime(12, 0, 0);
  }
};

// A bar row from its items: each text at its 1-based column.
std::string Row(std::initializer_list<std::pair<int, std::string>> items) {
  // Items must end by column 80, since a longer text would lengthen the row. Trailing blanks are
  // cut to match ScreenRow; for a row of blanks only, npos + 1 wraps to 0 and the result is "".
  std::string row(80, ' ');
  for (const auto& [column, text] : items) row.replace(column - 1, text.size(), text);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST_F(StatusBarTest, InformationLayoutGoldenRows) {
  // Shared by the cases with 0 minutes on. The number is padded to three places, so 5 and 12 keep
  // the same right edge.
  const std::string row24 = Row({{2, "John Doe"}, {34, "Quorvel V1.0"}, {66, "Time On  :   0"}});
  struct Case {
    const char* name;
    std::int32_t baud;
    int minutes_allowed;
    int minutes_on;
    std::string row24, row25;
  } cases[] = {
      {"local", 0, 60, 5, Row({{2, "John Doe"}, {34, "Quorvel V1.0"}, {66, "Time On  :   5"}}),
       Row({{2, "Security Level: 10"},
            {33, "[HOME] For Help"},
            {52, "(LOCAL)"},
            {66, "Time Left : 55"}})},
      {"300", 300, 60, 0, row24,
       Row({{2, "Security Level: 10"},
            {33, "[HOME] For Help"},
            {53, "(300)"},
            {66, "Time Left : 60"}})},
      {"2400", 2400, 60, 0, row24,
       Row({{2, "Security Level: 10"},
            {33, "[HOME] For Help"},
            {52, "(2400)"},
            {66, "Time Left : 60"}})},
      {"19200", 19200, 60, 0, row24,
       Row({{2, "Security Level: 10"},
            {33, "[HOME] For Help"},
            {52, "(19200)"},
            {66, "Time Left : 60"}})},
      {"negative time left", 0, 10, 12,
       Row({{2, "John Doe"}, {34, "Quorvel V1.0"}, {66, "Time On  :  12"}}),
       Row({{2, "Security Level: 10"},
            {33, "[HOME] For Help"},
            {52, "(LOCAL)"},
            {66, "Time Left : -2"}})},
  };
  // Time left is minutes allowed minus minutes on: 60 - 5 gives 55, and 10 - 12 gives -2, shown as
  // it is. The baud text is centred near column 55, so the five characters of (300) start at 53
  // and the seven of (19200) at 52.
  for (const Case& c : cases) {
    platform::TheConsole().Reset(&keyboard_);
    platform::TheConsole().SetWindow(1, 1, 80, 23);
    DoorSession.BaudRate = c.baud;
    DoorSession.MinutesAllowed = static_cast<std::int16_t>(c.minutes_allowed);
    // Logon is at 12:00, so the minute of the clock equals the minutes on; values must stay below
    // 60.
    clock_.SetTime(12, c.minutes_on, 0);
    term::DrawStatusBar(true);
    EXPECT_EQ(ScreenRow(24), c.row24) << c.name;
    EXPECT_EQ(ScreenRow(25), c.row25) << c.name;
    // The first and last cells of the bar hold no text, so they show that the 70h background spans
    // both rows.
    EXPECT_EQ(AttrAt(1, 24), 0x70) << c.name;
    EXPECT_EQ(AttrAt(80, 25), 0x70) << c.name;
  }
}

TEST_F(StatusBarTest, HelpLayoutAndTheSwitchBack) {
  term::Term.HelpMode = true;
  term::DrawStatusBar(true);
  EXPECT_EQ(
      ScreenRow(24),
      Row({{2, "[F6] Take 5 Minutes"}, {30, "[ALT]+[D] Drop To DOS"}, {65, "[F9] Quit Door"}}));
  EXPECT_EQ(ScreenRow(25), Row({{2, "[F7] Give 5 Minutes"}, {30, "[F10] Chat Mode"}}));
  // No console reset here: the second draw has to replace the help texts by itself.
  term::Term.HelpMode = false;
  term::DrawStatusBar(true);
  EXPECT_EQ(ScreenRow(25).substr(0, 19), " Security Level: 10");
  EXPECT_EQ(ScreenRow(24).substr(0, 9), " John Doe");
}

TEST_F(StatusBarTest, EmptyAndLongTitles) {
  DoorSession.DoorTitle = "";
  term::DrawStatusBar(true);
  EXPECT_EQ(ScreenRow(24), Row({{2, "John Doe"}, {66, "Time On  :   0"}}));

  // Column 0 lies outside the window: the title follows the name.
  DoorSession.DoorTitle = std::string(80, 'T');
  term::DrawStatusBar(true);
  EXPECT_EQ(ScreenRow(24).substr(0, 20), " John Doe TTTTTTTTTT");
}

TEST_F(StatusBarTest, TimeLeftOf1000ScrollsTheBarWindow) {
  // "Time Left :" fills columns 66 to 76, so three digits end at 79 and four at 80. The scroll
  // moves the second bar row up to row 24, and the name row is lost.
  DoorSession.MinutesAllowed = 1000;
  term::DrawStatusBar(true);
  // The fourth digit lands in column 80 of the last bar row and scrolls it.
  EXPECT_EQ(ScreenRow(24), Row({{2, "Security Level: 10"},
                                {33, "[HOME] For Help"},
                                {52, "(LOCAL)"},
                                {66, "Time Left :1000"}}));
  EXPECT_EQ(ScreenRow(25), "");
}

TEST_F(StatusBarTest, GivesBackWindowCursorAttributeAndCursorShape) {
  platform::Console& console = platform::TheConsole();
  // Values unlike the bar's own, set before the first draw, so that a setting left unrestored
  // shows up.
  console.GotoXY(33, 11);
  console.SetAttribute(0x1E);
  console.SetCursorShape(0x0B0C);
  term::DrawStatusBar(false);
  EXPECT_EQ(console.WindowTop(), 1);
  EXPECT_EQ(console.WindowBottom(), 23);
  EXPECT_EQ(console.WhereX(), 33);
  EXPECT_EQ(console.WhereY(), 11);
  EXPECT_EQ(console.Attribute(), 0x1E);
  EXPECT_EQ(console.CursorShape(), 0x0B0C);
  EXPECT_EQ(term::Term.SavedCursorShape, 0x0B0C);

  // The shape read at the first draw comes back, even after another change.
  console.SetCursorShape(0x0007);
  term::DrawStatusBar(false);
  EXPECT_EQ(console.CursorShape(), 0x0B0C);
}

}  // namespace
