#include "console/chat.h"

#include <gtest/gtest.h>

#include <vector>

#include "comm/uart.h"
#include "console/console_state.h"
#include "console/sysop_keys.h"
#include "platform/pc/cp437.h"
#include "platform/pc/scan_codes.h"
#include "session/door_session.h"
#include "support/door_fixture.h"
#include "support/vterm_reference.h"
#include "term/door_output.h"
#include "term/status_bar.h"

namespace {

using session::DoorSession;

std::string Lines(const char* prefix, int count) {
  std::string keys;
  for (int i = 1; i <= count; ++i) keys += prefix + std::to_string(i) + "\r";
  return keys;
}

class ChatTest : public testing_support::DoorFixture {
 protected:
  ChatTest() {
    platform::TheConsole().SetWindow(1, 1, 80, 23);
    DoorSession.UserName = "Caller";
    DoorSession.LogonTime = {12, 0, 0};
    DoorSession.BaudRate = 38400;
    std::string error;
    EXPECT_TRUE(ports_.Connect({1, 4}, &error));
    comm::ComOpen(1);
    // Alt-D in the middle of chat is the test's window on both screens.
    runner_.while_running = [this] {
      // What the caller saw when the shell saved the screen: up to the
      // shell's own message.
      std::string sent = link()->TakeSent();
      sent.erase(sent.rfind("\x1B[0;1;33;40m\x1B[0;37;40m\r\n"));
      caller_.Feed(sent);
      for (int row = 1; row <= 23; ++row) {
        std::string local, remote;
        for (int column = 1; column <= 80; ++column) {
          local +=
              static_cast<char>(console::Console.ShellScreen[(row - 1) * 160 + (column - 1) * 2]);
          remote += static_cast<char>(platform::UnicodeToCp437(caller_.Cell(column, row).glyph));
        }
        local.erase(local.find_last_not_of(' ') + 1);
        remote.erase(remote.find_last_not_of(' ') + 1);
        local_rows_.push_back(local);
        caller_rows_.push_back(remote);
      }
    };
  }

  // F10, the sysop's keys, then the caller's bytes, a look at both screens,
  // and the sysop's ESC.
  int ChatAndLook(const std::string& sysop_keys, const std::string& caller_bytes) {
    keyboard_.PressExtended(platform::kScanF10);
    keyboard_.Type(sysop_keys);
    keyboard_.Hold(static_cast<int>(caller_bytes.size()) * 4 + 20);
    keyboard_.PressExtended(platform::kScanAltD);
    keyboard_.Type("\x1B");
    link()->CallerSends(caller_bytes);
    const int code = Run([] { console::SysopKey(); });
    caller_.Feed(link()->TakeSent());
    return code;
  }
  // A row as both sides saw it in the middle of chat.
  std::string Seen(int row) {
    EXPECT_EQ(local_rows_.at(row - 1), caller_rows_.at(row - 1)) << "row " << row;
    return local_rows_.at(row - 1);
  }

  testing_support::VtermReference caller_{25, 80};
  std::vector<std::string> local_rows_, caller_rows_;
};

TEST_F(ChatTest, TheTenthNewLineScrollsEachSide) {
  ASSERT_EQ(ChatAndLook(Lines("s", 10) + "x", Lines("c", 10) + "y"), 0);
  EXPECT_EQ(Seen(1), "s7");
  EXPECT_EQ(Seen(4), "s10");
  EXPECT_EQ(Seen(5), "x");
  for (int row = 6; row <= 10; ++row) EXPECT_EQ(Seen(row), "") << row;
  EXPECT_EQ(Seen(11), std::string(32, '\xCD') + "[ Chat Mode ]" + std::string(35, '\xCD'));
  EXPECT_EQ(Seen(12), "c7");
  EXPECT_EQ(Seen(15), "c10");
  EXPECT_EQ(Seen(16), "y");
  EXPECT_EQ(Seen(17), "");
}

TEST_F(ChatTest, WordWrapAndTheSideRules) {
  const std::string no_blank(79, 'n');
  const std::string with_blank = std::string(39, 'a') + " " + std::string(39, 'b');
  ASSERT_EQ(ChatAndLook(no_blank + "Z" + "\r" + with_blank + "c" + "\r" + std::string(78, 'w') +
                            " q\b\b\b\x0C",
                        "\b" + std::string(78, 'v') + "  k"),
            0);
  EXPECT_EQ(Seen(1), no_blank);
  EXPECT_EQ(Seen(2), "Z");  // only the new character moves on
  EXPECT_EQ(Seen(3), std::string(39, 'a'));
  EXPECT_EQ(Seen(4), std::string(39, 'b') + "c");
  EXPECT_EQ(Seen(5), std::string(78, 'w'));  // a blank in column 79 only starts a line
  EXPECT_EQ(Seen(6), "");                    // BS at column 1 goes no further; FF does nothing
  EXPECT_EQ(Seen(12), std::string(78, 'v'));
  EXPECT_EQ(Seen(13), " k");  // column 79's blank gave the line; the next one is text
}

TEST_F(ChatTest, TheCallersEscIsACharacterAndTheSysopsEndsChat) {
  term::DoorColor(14, 1);
  term::DoorWrite("the prompt");
  term::DrawStatusBar(true);
  const auto before = platform::TheConsole().Screen().bytes;
  caller_.Feed(link()->TakeSent());
  ASSERT_EQ(ChatAndLook("hello",
                        "\x1B"
                        "A"),
            0);
  EXPECT_EQ(Seen(1), "hello");
  EXPECT_EQ(local_rows_.at(11),
            "\x1B"
            "A");  // locally ESC A shows as two glyphs
  EXPECT_FALSE(console::Console.InChat);
  // Both screens are back, all but columns 79 and 80 of row 23.
  const auto& after = platform::TheConsole().Screen().bytes;
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= (row == 23 ? 78 : 80); ++column) {
      const int at = (row - 1) * 160 + (column - 1) * 2;
      ASSERT_EQ(after[at], before[at]) << column << "," << row;
      ASSERT_EQ(after[at + 1], before[at + 1]) << column << "," << row;
      ASSERT_EQ(platform::UnicodeToCp437(caller_.Cell(column, row).glyph), before[at])
          << column << "," << row;
    }
  }
  EXPECT_EQ(platform::TheConsole().WhereX(), 11);
  EXPECT_EQ(platform::TheConsole().WhereY(), 1);
  EXPECT_EQ(platform::TheConsole().Attribute(), 0x1E);
}

// A hot key inside chat leaves the caller's keys to come first: the caller's
// ESC is still the caller's, and only the sysop's ends chat.
TEST_F(ChatTest, AfterAHotKeyTheCallersEscStaysACharacter) {
  keyboard_.PressExtended(platform::kScanF10);
  keyboard_.PressExtended(platform::kScanF6);
  keyboard_.Hold(40);
  keyboard_.PressExtended(platform::kScanAltD);
  keyboard_.Type("\x1B");
  link()->CallerSends(
      "\x1B"
      "B");
  ASSERT_EQ(Run([] { console::SysopKey(); }), 0);
  EXPECT_EQ(local_rows_.at(11),
            "\x1B"
            "B");
  EXPECT_FALSE(console::Console.InChat);
}

class LineChatTest : public ChatTest {
 protected:
  LineChatTest() { DoorSession.AnsiGraphics = false; }
};

TEST_F(LineChatTest, APlainTerminalChatsLineByLine) {
  // The caller's terminal does not answer the probe; the caller types once
  // it has timed out (its three seconds are about 2,800 fetches of the
  // link), then the sysop.
  keyboard_.PressExtended(platform::kScanF10);
  keyboard_.Hold(400);
  keyboard_.Type("hi\r");
  keyboard_.Hold(10);
  keyboard_.Type("\x1B");
  link()->CallerSendsLater(2900, "yo\r\x1B");
  ASSERT_EQ(Run([] { console::SysopKey(); }), 0);
  const std::string sent = link()->TakeSent();
  const std::string expected_chat = "\r\nChat mode entered..........\r\n\r\n";
  EXPECT_NE(sent.find(expected_chat), std::string::npos) << sent;
  const std::string after = sent.substr(sent.find(expected_chat) + expected_chat.size());
  EXPECT_EQ(after.substr(0, 30), "yo\r\n\r\n\x1Bhi\r\n\r\n\r\nChat mode ended");
  EXPECT_FALSE(DoorSession.AnsiGraphics);
}

TEST_F(LineChatTest, LineWrapMovesTheLastWord) {
  platform::Console& console = platform::TheConsole();
  console.GotoXY(1, 5);
  term::DoorWrite(std::string(70, 'x') + " " + std::string(8, 'w'));  // blank in column 71
  console::LineWrap('!');
  EXPECT_EQ(ScreenRow(5), std::string(70, 'x'));
  EXPECT_EQ(ScreenRow(6), std::string(8, 'w') + "!");

  // A blank in column 79: nothing to erase; a blank goes in column 80 and
  // the line end follows (on the door's screen the blank has wrapped already).
  console.GotoXY(1, 10);
  term::DoorWrite(std::string(78, 'y') + " ");
  console::LineWrap('z');
  EXPECT_EQ(ScreenRow(10), std::string(78, 'y'));
  EXPECT_EQ(ScreenRow(11), "");
  EXPECT_EQ(ScreenRow(12), "z");

  console.GotoXY(1, 15);
  term::DoorWrite(std::string(79, 'q'));  // no blank: the screen wraps by itself
  console::LineWrap('r');
  EXPECT_EQ(ScreenRow(15), std::string(79, 'q') + "r");
}

TEST_F(LineChatTest, ALostCarrierEndsTheDoorInLineMode) {
  keyboard_.PressExtended(platform::kScanF10);
  link()->CallerSendsLater(80, "", /*drop_carrier=*/true);
  EXPECT_EQ(Run([] { console::SysopKey(); }), 0);
  EXPECT_TRUE(console::Console.InChat);  // ended inside chat
}

}  // namespace
