/*
 * Drives the shared console with simulated keys and reads back screen cells, attributes and the
 * cursor. Cursor positions count from the corner of the current window, while ScreenRow and AttrAt
 * take rows of the whole screen. Keys are queued before a read, because a read with none left ends
 * the program.
 */
#include "platform/dos/console.h"

#include <gtest/gtest.h>

#include "platform/dos/program_end.h"
#include "support/door_fixture.h"

namespace {

using platform::TheConsole;

class ConsoleTest : public testing_support::DoorFixture {};

TEST_F(ConsoleTest, WritesWrapAtTheRightEdgeAndScrollTheWindow) {
  platform::Console& console = TheConsole();
  console.SetWindow(1, 1, 80, 23);
  console.WriteString(std::string(80, 'a'));
  EXPECT_EQ(console.WhereX(), 1);  // the wrap happens at once
  EXPECT_EQ(console.WhereY(), 2);

  // Row 23 is the window's last, so the LF after "last" must scroll: "last" moves to row 22 and
  // "new" lands on 23.
  console.GotoXY(1, 23);
  console.SetAttribute(0x1E);
  console.WriteString("last\r\nnew");
  EXPECT_EQ(ScreenRow(22), "last");  // scrolled up one row
  EXPECT_EQ(ScreenRow(23), "new");
  EXPECT_EQ(ScreenRow(1), "");      // the row of a's scrolled away
  EXPECT_EQ(AttrAt(10, 23), 0x1E);  // the new row is blank in the current attribute
  EXPECT_EQ(ScreenRow(24), "");     // rows below the window are untouched
}

TEST_F(ConsoleTest, ControlCodesActAndOthersShowAsGlyphs) {
  platform::Console& console = TheConsole();
  console.WriteString("ab\bc");
  EXPECT_EQ(ScreenRow(1), "ac");
  console.WriteString("\r\b\a");  // BS at column 1 does nothing
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(keyboard_.beeps(), 1);
  // These four codes take one cell each and overwrite "ac", which leaves the cursor at column 5
  // for the LF check.
  console.WriteString("\x1B\x01\t\x0C");
  EXPECT_EQ(ScreenRow(1), "\x1B\x01\t\x0C");
  console.WriteString("\n");
  EXPECT_EQ(console.WhereX(), 5);  // LF keeps the column
  EXPECT_EQ(console.WhereY(), 2);
}

TEST_F(ConsoleTest, PositionsAreRelativeToTheWindowAndMovesOutsideAreIgnored) {
  platform::Console& console = TheConsole();
  console.SetWindow(1, 24, 80, 25);
  EXPECT_EQ(console.WhereY(), 1);
  console.GotoXY(5, 2);
  console.WriteString("x");
  EXPECT_EQ(ScreenRow(25), "    x");
  // The "x" left the cursor at column 6, row 2. Each move breaks one bound: column 81, row 3 of a
  // two-row window, column 0.
  console.GotoXY(81, 1);
  console.GotoXY(1, 3);
  console.GotoXY(0, 1);
  EXPECT_EQ(console.WhereX(), 6);
  EXPECT_EQ(console.WhereY(), 2);
  console.SetWindow(10, 10, 5, 5);  // impossible: ignored
  EXPECT_EQ(console.WindowTop(), 24);
}

TEST_F(ConsoleTest, ClearWindowAndClearToEndOfLineUseTheAttribute) {
  platform::Console& console = TheConsole();
  console.WriteString("keep this row");
  console.SetWindow(1, 2, 80, 3);
  console.WriteString("gone");
  // Set after "gone" is written, so 0x70 in the untouched cell at column 80 can only come from the
  // clear.
  console.SetAttribute(0x70);
  console.ClearWindow();
  EXPECT_EQ(ScreenRow(1), "keep this row");
  EXPECT_EQ(ScreenRow(2), "");
  EXPECT_EQ(AttrAt(80, 3), 0x70);
  console.SetWindow(1, 1, 80, 25);
  // Column 5 is the blank after "keep"; clearing starts at the cursor's own cell and does not move
  // the cursor.
  console.GotoXY(5, 1);
  console.SetAttribute(0x07);
  console.ClearToEndOfLine();
  EXPECT_EQ(ScreenRow(1), "keep");
  EXPECT_EQ(console.WhereX(), 5);
}

TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroThenTheScanCode) {
  keyboard_.Type("a");
  keyboard_.PressExtended(0x40);
  platform::Console& console = TheConsole();
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_EQ(console.ReadKey(), 'a');
  EXPECT_EQ(console.ReadKey(), 0);
  // The second half of an extended key still counts as a waiting key.
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_EQ(console.ReadKey(), 0x40);
  EXPECT_FALSE(console.KeyPressed());
}

TEST_F(ConsoleTest, ReadLineEditsWithBackspaceAndStopsAt126) {
  // Two backspaces cut "Jon" to "J" before "ohn" follows; the \x01 is left out of the line.
  keyboard_.Type("Jon\b\bohn\x01");
  keyboard_.PressExtended(0x3B);  // F1 is no part of a line
  keyboard_.Type(" Doe\r");
  EXPECT_EQ(TheConsole().ReadLine(), "John Doe");
  EXPECT_EQ(ScreenRow(1), "John Doe");
  EXPECT_EQ(TheConsole().WhereY(), 2);  // Enter moves to the next line

  keyboard_.Type(std::string(130, 'x') + "\r");
  EXPECT_EQ(TheConsole().ReadLine(), std::string(126, 'x'));
}

TEST_F(ConsoleTest, TextColorAndBackgroundSetTheirBits) {
  platform::Console& console = TheConsole();
  console.TextBackground(1);
  console.TextColor(15);
  EXPECT_EQ(console.Attribute(), 0x1F);
  // 20 is 16 + 4: colour 4 plus the blink bit 0x80, with background 1 kept as 0x10, gives 0x94.
  console.TextColor(20);  // above 15 adds blink
  EXPECT_EQ(console.Attribute(), 0x94);
  console.NormVideo();
  EXPECT_EQ(console.Attribute(), 0x07);
}

TEST_F(ConsoleTest, AReadWithNoKeyToComeEndsTheProgram) {
  // ReadKey does not return here, so it runs inside Run, which hands back the exit code.
  int code = Run([] { TheConsole().ReadKey(); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ScreenRow(1), "\xFE ERROR: No local keyboard to read from!");  // BELs beep
}

}  // namespace
