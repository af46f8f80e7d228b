/*
 * Presses keys on the fixture's keyboard, calls SysopKey and checks what comes back and what
 * changed: the minutes allowed, the bar on the screen, the bytes sent to the caller. Ordinary keys
 * return their own code and the hot keys tested here return 0. Calls that end the program go
 * through Run, which yields the exit code. The shell tests use the runner's while_running hook to
 * look around and change directory in the middle of the shell.
 */
#include "console/sysop_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "comm/uart.h"
#include "console/chat.h"
#include "console/console_state.h"
#include "console/dos_shell.h"
#include "platform/dos/dos_services.h"
#include "platform/pc/scan_codes.h"
#include "platform/pc/screen_rect.h"
#include "session/door_session.h"
#include "support/door_fixture.h"
#include "term/door_output.h"
#include "term/status_bar.h"
#include "term/term_state.h"

namespace {

using session::DoorSession;

class SysopKeysTest : public testing_support::DoorFixture {
 protected:
  // The main window leaves rows 24 and 25 to the bar.
  SysopKeysTest() {
    platform::TheConsole().SetWindow(1, 1, 80, 23);
    DoorSession.UserName = "Caller";
    DoorSession.LogonTime = {12, 0, 0};
  }
  // Connects the test link to port 1 on IRQ 4 before opening it; tests that skip this have no
  // caller's side to read.
  void GoRemote(bool ansi = true) {
    DoorSession.BaudRate = 38400;
    DoorSession.AnsiGraphics = ansi;
    std::string error;
    ASSERT_TRUE(ports_.Connect({1, 4}, &error));
    comm::ComOpen(1);
  }
};

TEST_F(SysopKeysTest, OrdinaryKeysAreTypedForTheCaller) {
  for (std::uint8_t key :
       {std::uint8_t{'a'}, std::uint8_t{27}, std::uint8_t{13}, std::uint8_t{8}}) {
    keyboard_.Type(std::string(1, static_cast<char>(key)));
    EXPECT_EQ(console::SysopKey(), key);
  }
  for (int scan : {0x3B, 0x48, 0x50, 0x4F, 0x42}) {  // F1, arrows, End, F8
    keyboard_.PressExtended(scan);
    EXPECT_EQ(console::SysopKey(), 0) << scan;
  }
  // The 60 minutes at the start are untouched, so none of these keys acted as a time key.
  EXPECT_EQ(DoorSession.MinutesAllowed, 60);
  EXPECT_FALSE(term::Term.HelpMode);
}

TEST_F(SysopKeysTest, TimeKeysHelpAndQuit) {
  for (int i = 0; i < 3; ++i) {
    keyboard_.PressExtended(platform::kScanF6);
    EXPECT_EQ(console::SysopKey(), 0);
  }
  // Three presses take 5 minutes each: 60 - 15 = 45.
  EXPECT_EQ(DoorSession.MinutesAllowed, 45);
  // Index 65 is column 66, where the item starts; 45 is padded to three positions.
  EXPECT_EQ(ScreenRow(25).substr(65), "Time Left : 45");
  keyboard_.PressExtended(platform::kScanF7);
  console::SysopKey();
  EXPECT_EQ(DoorSession.MinutesAllowed, 50);

  keyboard_.PressExtended(platform::kScanHome);
  console::SysopKey();
  EXPECT_TRUE(term::Term.HelpMode);
  // The bar's first item starts in column 2, hence the leading blank.
  EXPECT_EQ(ScreenRow(24).substr(0, 20), " [F6] Take 5 Minutes");
  keyboard_.PressExtended(platform::kScanHome);
  console::SysopKey();
  EXPECT_FALSE(term::Term.HelpMode);
  EXPECT_EQ(ScreenRow(24).substr(0, 7), " Caller");

  keyboard_.PressExtended(platform::kScanF9);
  EXPECT_EQ(Run([] { console::SysopKey(); }), 0);
}

TEST_F(SysopKeysTest, F10DoesNothingWhileInChat) {
  // Set by hand with no chat running, so a return of 0 shows that F10 did not start one.
  console::Console.InChat = true;
  keyboard_.PressExtended(platform::kScanF10);
  EXPECT_EQ(console::SysopKey(), 0);
}

TEST_F(SysopKeysTest, ResendScreenSendsRowsOneTo23WithColorChanges) {
  GoRemote();
  console::ScreenImage image{};
  // 80 by 25 cells, each a character byte followed by its colour byte.
  for (int cell = 0; cell < 2000; ++cell) {
    image[cell * 2] = static_cast<std::uint8_t>('A' + cell % 26);
    image[cell * 2 + 1] = cell < 85 ? 0x00 : 0x1E;  // a change in row 2, column 6
  }
  console::ResendScreen(image);
  const std::string sent = link()->TakeSent();
  const std::string color = "\x1B[0;1;33;44m";
  // Each row starts at its own place, so a wider terminal shows it right.
  std::size_t places = 0;
  // Rows 1 to 9 take 6 bytes each and rows 10 to 23 take 7, 152 in all.
  for (int row = 1; row <= 23; ++row) places += ("\x1B[" + std::to_string(row) + ";1H").size();
  // 22 full rows and 78 columns of the last make 1838 characters; with 12 bytes of colour and 152
  // of places that is 2002.
  EXPECT_EQ(sent.size(), 1838u + color.size() + places);  // no sequence before a first cell of 0
  // Row 1's place and its 80 characters, row 2's place and five characters come first: offset 97.
  EXPECT_EQ(sent.find(color), 6 + 80 + 6 + 5u);
  EXPECT_EQ(sent.find("\x1B[23;1H"), sent.size() - 78 - 7);
  // Cell 1837 is the last one sent; 1837 % 26 is 17, so the letter is R.
  EXPECT_EQ(sent.back(), static_cast<char>('A' + (22 * 80 + 77) % 26));  // row 23 stops at 78

  DoorSession.AnsiGraphics = false;
  console::ResendScreen(image);
  // Without ANSI only the characters go out, with no places or colours.
  EXPECT_EQ(link()->TakeSent().size(), 1838u);
}

TEST_F(SysopKeysTest, TheDosShellRunsTheInterpreterAndPutsEverythingBack) {
  GoRemote();
  setenv("COMSPEC", "/bin/true", 1);
  platform::Console& console = platform::TheConsole();
  term::DoorWrite("before the shell");
  term::DrawStatusBar(true);
  const auto screen_before = console.Screen().bytes;
  const std::string directory = platform::GetCurrentDirectory();
  runner_.while_running = [&] {
    EXPECT_EQ(ScreenRow(1), "Type EXIT to return to the door.....");
    EXPECT_EQ(ScreenRow(24).substr(0, 7), " Caller");  // the bar stays
    // Moves away on purpose, so the directory check below shows that the shell's return puts it
    // back.
    EXPECT_EQ(chdir("/"), 0);
  };
  // Drops what was sent so far, so that the text checked below begins with the shell's own output.
  link()->TakeSent();
  keyboard_.PressExtended(platform::kScanAltD);
  EXPECT_EQ(console::SysopKey(), 0);
  unsetenv("COMSPEC");

  EXPECT_EQ(runner_.runs, (std::vector<std::string>{"/bin/true"}));
  EXPECT_EQ(platform::GetCurrentDirectory(), directory);
  // "before the shell" has 16 characters, so the cursor stood in column 17.
  EXPECT_EQ(console.WhereX(), 17);
  EXPECT_EQ(console.WhereY(), 1);
  for (int row = 1; row <= 22; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Compares the characters only; the colour byte after each is not looked at.
      const int at = platform::ScreenMemory::Offset(column, row);
      EXPECT_EQ(console.Screen().bytes[at], screen_before[at]) << column << "," << row;
    }
  }
  const std::string sent = link()->TakeSent();
  EXPECT_EQ(sent.find("\x1B[0;1;33;40m"), 0u);
  EXPECT_NE(sent.find("Your sysop has dropped to DOS....."), std::string::npos);
  EXPECT_NE(sent.find("\x1B[2J"), std::string::npos);
  // The caller's cursor ends at row 1, column 17, the same place as the local one.
  EXPECT_EQ(sent.substr(sent.size() - 9), " \b\x1B[1;17H");
}

TEST_F(SysopKeysTest, AVanishedDirectoryAfterTheShellIsAnUncheckedError) {
  testing_support::TempDir inner;  // made current; removed inside the shell
  const std::string path = inner.path();
  runner_.while_running = [&] {
    // Leaves the directory before removing it; the return from the shell then has nowhere to go
    // back to.
    EXPECT_EQ(chdir("/"), 0);
    std::filesystem::remove_all(path);
  };
  keyboard_.PressExtended(platform::kScanAltD);
  // The failed return ends the program with 3, where F9 ends it with 0.
  EXPECT_EQ(Run([] { console::SysopKey(); }), 3);
}

}  // namespace
