/*
 * Drives the door's output calls and checks their effect on the simulated console: attribute,
 * cursor and screen rows. The fixture resets the term and console state and sets a window of 23
 * rows, which leaves row 24 to the status bar. Colours are compared as PC attribute bytes, with
 * the background in the high four bits and the foreground in the low four.
 */
#include "term/door_output.h"

#include <gtest/gtest.h>

#include "console/console_state.h"
#include "platform/dos/console.h"
#include "session/door_session.h"
#include "support/door_fixture.h"
#include "term/ansi_color.h"
#include "term/local_ansi.h"
#include "term/status_bar.h"
#include "term/term_state.h"

namespace {

using session::DoorSession;

class DoorOutputTest : public testing_support::DoorFixture {
 protected:
  DoorOutputTest() {
    term::ResetTerm();
    console::ResetConsole();
    platform::TheConsole().SetWindow(1, 1, 80, 23);
    DoorSession.UserName = "Caller";
    DoorSession.LogonTime = {12, 0, 0};
  }
};

TEST(AnsiColorCodeTest, NamesBothColorsAfterAReset) {
  // PC and ANSI number the colours differently: in 0x1E, background 1 is blue, ANSI 44, and
  // foreground 14 is 8 + 6, bold and 33. In 0x8C the top bit adds the 5 for blink, and 12 is 8 +
  // 4, bold and red, 31.
  EXPECT_EQ(term::AnsiColorCode(0x1E), "\x1B[0;1;33;44m");
  EXPECT_EQ(term::AnsiColorCode(0x07), "\x1B[0;37;40m");
  EXPECT_EQ(term::AnsiColorCode(0x8C), "\x1B[0;5;1;31;40m");
  EXPECT_EQ(term::AnsiColorCode(0x00), "\x1B[0;30;40m");
}

TEST_F(DoorOutputTest, ColorAndMovesActOnlyWithAnsiGraphics) {
  platform::Console& console = platform::TheConsole();
  term::DoorColor(14, 1);
  EXPECT_EQ(console.Attribute(), 0x1E);
  EXPECT_EQ(term::CurrentForeground(), 14);
  EXPECT_EQ(term::CurrentBackground(), 1);
  term::DoorGotoXY(33, 11);
  EXPECT_EQ(console.WhereX(), 33);
  EXPECT_EQ(console.WhereY(), 11);
  // 9 * 16 + 12 is 0x9C, where the 8 in the background lands on the blink bit.
  term::DoorColor(12, 9);  // a background above 7 sets blink
  EXPECT_EQ(console.Attribute(), 0x9C);
  // Setting the current colours again must change nothing, so the background has to be reported
  // with its blink part, as 9 and not 1.
  term::DoorColor(term::CurrentForeground(), term::CurrentBackground());
  EXPECT_EQ(console.Attribute(), 0x9C);

  DoorSession.AnsiGraphics = false;
  term::DoorColor(2, 0);
  term::DoorGotoXY(1, 1);
  EXPECT_EQ(console.Attribute(), 0x9C);
  EXPECT_EQ(console.WhereY(), 11);
}

TEST_F(DoorOutputTest, WriteLnEndsTheLineOnBlackAndKeepsTheColor) {
  platform::Console& console = platform::TheConsole();
  term::DoorColor(14, 1);
  // On the window's last row the line end scrolls, which moves the text up to row 22.
  console.GotoXY(1, 23);
  term::DoorWriteLn("bottom");
  EXPECT_EQ(ScreenRow(22), "bottom");
  EXPECT_EQ(AttrAt(1, 22), 0x1E);
  EXPECT_EQ(AttrAt(1, 23), 0x07);  // the row scrolled in is blank on black
  EXPECT_EQ(console.Attribute(), 0x1E);

  // The sequence sets bold and green, 8 + 2, and leaves the blue background, so 0x1E becomes 0x1A.
  term::DoorWriteLn("\x1B[1;32mgreen");  // a colour set by the text itself survives
  EXPECT_EQ(console.Attribute(), 0x1A);
}

TEST_F(DoorOutputTest, ClearScreenClearsTheWindowAndRedrawsTheBar) {
  for (bool ansi : {true, false}) {
    DoorSession.AnsiGraphics = ansi;
    term::DoorWrite("some text");
    term::DoorClearScreen();
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(ScreenRow(row), "") << ansi;
    // Row 24 lies outside the window, so the bar has to be drawn apart from the clearing.
    EXPECT_EQ(ScreenRow(24).substr(0, 7), " Caller") << ansi;
    EXPECT_EQ(platform::TheConsole().WhereY(), 1);
  }
}

}  // namespace
