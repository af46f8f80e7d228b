/*
 * Feeds byte streams to the local ANSI emulator and checks the resulting screen rows, cursor,
 * attribute and parser state. One table of cases drives two tests: the first compares with
 * expected values, the second cuts the same streams in two and compares the screens with each
 * other. The remaining tests walk the parser's state transitions byte by byte and check sequences
 * that are very long or span two writes. Console and terminal state are global, so they are reset
 * before a new stream; otherwise an open sequence or an old colour would leak into the next case.
 */
#include "term/local_ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/console.h"
#include "support/door_fixture.h"
#include "term/term_state.h"

namespace {

using platform::TheConsole;
using term::AnsiState;

class LocalAnsiTest : public testing_support::DoorFixture {
 protected:
  // The last two tests write without a reset of their own and rely on this starting state.
  LocalAnsiTest() {
    term::ResetTerm();
    TheConsole().SetWindow(1, 1, 80, 23);
  }
};

// One stream and the state it must leave behind. The split test joins setup and input into a
// single stream, so a case must not depend on a pause between them.
struct EmulatorCase {
  const char* name;
  std::string setup;  // fed first (placing the cursor, say)
  std::string input;
  // Rows past the end of this list must be blank, so an empty list demands an empty window.
  std::vector<std::string> rows;  // expected rows 1.. (trimmed)
  int column, row;                // expected cursor
  int attribute;                  // expected attribute, -1: 07h
};

// Moves that would leave the 80 by 23 window are dropped whole, not clamped: 99C at column 1 stays
// at 1. An empty parameter counts as 0, so 1;;33m sets bright, resets it, then sets colour 6,
// giving 06h. In 1;5;31;46m, bright 08h, blink 80h, foreground 04h and background 30h add up to
// BCh. Tab stops lie at columns 9 and 17, so a tab from 8 advances one column and from 9 eight.
// The escape before a letter A is a separate literal because \x would take the A as another hex
// digit.
const EmulatorCase kCases[] = {
    // Idle
    {"text", "", "abc", {"abc"}, 4, 1, -1},
    {"nul ignored", "", std::string("a\0b", 3), {"ab"}, 3, 1, -1},
    {"bs at column 5", "abcd", "\b", {"abc"}, 4, 1, -1},
    {"del as bs", "abcd", "\x7F", {"abc"}, 4, 1, -1},
    {"bs at column 1", "", "\b\x7F", {}, 1, 1, -1},
    {"tab from 1", "", "\tx", {"        x"}, 10, 1, -1},
    {"tab from 8", "1234567", "\tx", {"1234567 x"}, 10, 1, -1},
    {"tab from 9", "12345678", "\tx", {"12345678        x"}, 18, 1, -1},
    {"ff clears", "abc\r\ndef", "\x0C", {}, 1, 1, -1},
    {"cr lf bel", "ab", "\r\n\a", {"ab"}, 1, 2, -1},
    // Escape
    {"esc then letter",
     "",
     "\x1B"
     "A",
     {"\x1B"
      "A"},
     3,
     1,
     -1},
    {"esc esc [1m", "", "\x1B\x1B[1mx", {"\x1Bx"}, 3, 1, 0x0F},
    {"esc then bs unchanged", "ab", "\x1B\b", {"ab\x1B"}, 3, 1, -1},
    {"esc then ff as glyph", "", "\x1B\x0C", {"\x1B\x0C"}, 3, 1, -1},
    // Bracket finals
    {"up", "\r\n\r\nab", "\x1B[A", {"", "", "ab"}, 3, 2, -1},
    {"down", "ab", "\x1B[B", {"ab"}, 3, 2, -1},
    {"right", "", "\x1B[C", {}, 2, 1, -1},
    {"left", "ab", "\x1B[D", {"ab"}, 2, 1, -1},
    {"home H", "\r\n  x", "\x1B[H", {"", "  x"}, 1, 1, -1},
    {"home F", "\r\n  x", "\x1B[F", {"", "  x"}, 1, 1, -1},
    {"clear to end of line", "abcdef\x1B[4D", "\x1B[K", {"ab"}, 3, 1, -1},
    {"save and restore", "ab\x1B[s\r\n\r\nxy", "\x1B[u!", {"ab!", "", "xy"}, 4, 1, -1},
    {"m without parameter", "\x1B[1m", "\x1B[m", {}, 1, 1, 0x0F},
    {"J without parameter", "abc", "\x1B[J", {"abc"}, 4, 1, -1},
    {"semicolon is a final", "", "\x1B[;5Hx", {"5Hx"}, 4, 1, -1},
    {"control code is a final", "", "\x1B[\x01x", {"x"}, 2, 1, -1},
    // Parameters
    {"goto row col", "", "\x1B[5;10H", {}, 10, 5, -1},
    {"goto row", "ab", "\x1B[5H", {"ab"}, 1, 5, -1},
    {"goto row; does nothing", "ab", "\x1B[5;H", {"ab"}, 3, 1, -1},
    {"goto 0;0 ignored", "ab", "\x1B[0;0H", {"ab"}, 3, 1, -1},
    {"goto below the window", "ab", "\x1B[30;1H", {"ab"}, 3, 1, -1},
    {"goto with F", "", "\x1B[2;3F", {}, 3, 2, -1},
    {"99C at column 1", "", "\x1B[99C", {}, 1, 1, -1},
    {"0C moves nothing", "", "\x1B[0C", {}, 1, 1, -1},
    {"5;3A moves 5 up", "\x1B[10;1H", "\x1B[5;3A", {}, 1, 5, -1},
    {"3B", "", "\x1B[3B", {}, 1, 4, -1},
    {"4D", "abcdef", "\x1B[4D", {"abcdef"}, 3, 1, -1},
    {"2J clears", "abc\r\nxyz", "\x1B[2J", {}, 1, 1, -1},
    {"1J nothing", "abc", "\x1B[1J", {"abc"}, 4, 1, -1},
    {"2K nothing", "abc\x1B[D", "\x1B[2K", {"abc"}, 3, 1, -1},
    {"0m", "\x1B[1;44m", "\x1B[0m", {}, 1, 1, 0x07},
    {"1;;33m", "", "\x1B[1;;33m", {}, 1, 1, 0x06},
    {"1;m", "", "\x1B[1;m", {}, 1, 1, 0x07},
    {"colours", "", "\x1B[1;5;31;46m", {}, 1, 1, 0xBC},
    {"foreground keeps bright and background", "\x1B[1;44m", "\x1B[32m", {}, 1, 1, 0x1A},
    {"background keeps the rest", "\x1B[5;1;33m", "\x1B[41m", {}, 1, 1, 0xCE},
    {"unsupported sgr", "", "\x1B[7;22;39;49;38m", {}, 1, 1, 0x07},
    {"6n dropped", "", "\x1B[6nx", {"x"}, 2, 1, -1},
    {"s with parameter dropped", "ab", "\x1B[1s\x1B[u", {"ab"}, 1, 1, -1},
    {"esc ends parameters", "", "\x1B[1\x1B[0mx", {"[0mx"}, 5, 1, -1},
    {"unfinished sequence", "", "\x1B[1", {}, 1, 1, -1},
};

TEST_F(LocalAnsiTest, TableOfSequences) {
  for (const EmulatorCase& c : kCases) {
    TheConsole().Reset(&keyboard_);
    TheConsole().SetWindow(1, 1, 80, 23);
    term::ResetTerm();
    term::LocalAnsiWrite(c.setup);
    term::LocalAnsiWrite(c.input);
    for (int row = 1; row <= 23; ++row) {
      // Going through all 23 rows also catches stray output below the expected text.
      std::string expected = row <= static_cast<int>(c.rows.size()) ? c.rows[row - 1] : "";
      EXPECT_EQ(ScreenRow(row), expected) << c.name << ", row " << row;
    }
    EXPECT_EQ(TheConsole().WhereX(), c.column) << c.name;
    EXPECT_EQ(TheConsole().WhereY(), c.row) << c.name;
    EXPECT_EQ(TheConsole().Attribute(), c.attribute < 0 ? 0x07 : c.attribute) << c.name;
  }
}

TEST_F(LocalAnsiTest, EveryCaseGivesTheSameScreenWhateverTheSplit) {
  for (const EmulatorCase& c : kCases) {
    const std::string stream = c.setup + c.input;
    TheConsole().Reset(&keyboard_);
    term::ResetTerm();
    term::LocalAnsiWrite(stream);
    // Held as a copy, since the loop below resets and redraws the console for each split.
    const platform::ScreenMemory whole = TheConsole().Screen();
    // Splits at 0 and at the full length make one of the writes empty, which must change nothing.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
      TheConsole().Reset(&keyboard_);
      term::ResetTerm();
      term::LocalAnsiWrite(stream.substr(0, split));
      term::LocalAnsiWrite(stream.substr(split));
      EXPECT_EQ(TheConsole().Screen().bytes, whole.bytes) << c.name << " split at " << split;
    }
  }
}

TEST_F(LocalAnsiTest, StateTablesCoverEveryByte) {
  // From each state, every byte leads where the tables say.
  const std::string reach[] = {"", "\x1B", "\x1B[", "\x1B[1"};
  // Entry s is the state that the prefix reach[s] leads to; the conditions below use the same
  // index, so both arrays must keep this order.
  const AnsiState from[] = {AnsiState::kIdle, AnsiState::kEscape, AnsiState::kBracket,
                            AnsiState::kParameters};
  for (int s = 0; s < 4; ++s) {
    for (int byte = 0; byte < 256; ++byte) {
      TheConsole().Reset(&keyboard_);
      term::ResetTerm();
      term::LocalAnsiWrite(reach[s]);
      // Checks the starting point first, as a wrong one would make the transition result
      // meaningless.
      ASSERT_EQ(term::LocalAnsiState(), from[s]);
      term::LocalAnsiChar(static_cast<std::uint8_t>(byte));
      // Idle is the default because a byte not listed below ends the sequence, whether or not it
      // is a known final. An escape inside a bracket or parameter run is such a final too, hence s
      // <= 1. A semicolon continues only after a digit has been seen: directly after the bracket
      // it ends the sequence.
      AnsiState expected = AnsiState::kIdle;
      if (byte == 27 && s <= 1) expected = AnsiState::kEscape;
      if (byte == '[' && s == 1) expected = AnsiState::kBracket;
      if (byte >= '0' && byte <= '9' && s >= 2) expected = AnsiState::kParameters;
      if (byte == ';' && s == 3) expected = AnsiState::kParameters;
      EXPECT_EQ(term::LocalAnsiState(), expected) << "state " << s << ", byte " << byte;
    }
  }
}

TEST_F(LocalAnsiTest, LongParameterRunsStayInTheSequence) {
  // 403 parameter characters precede the m. Had the parser given up partway, the leftover digits
  // would appear in row 1 ahead of the x.
  term::LocalAnsiWrite("\x1B[" + std::string(400, '1') + ";33m" + "x");
  EXPECT_EQ(term::LocalAnsiState(), AnsiState::kIdle);
  EXPECT_EQ(ScreenRow(1), "x");  // the parameters past 255 are dropped, not shown
}

TEST_F(LocalAnsiTest, ASequenceLeftOpenIsFinishedByTheNextWrite) {
  term::LocalAnsiWrite("\x1B[1");
  EXPECT_EQ(term::LocalAnsiState(), AnsiState::kParameters);
  term::LocalAnsiWrite("m");
  // 07h with the bright bit 08h added, which shows that the digit from the first write was kept
  // until the m arrived.
  EXPECT_EQ(TheConsole().Attribute(), 0x0F);
}

}  // namespace
