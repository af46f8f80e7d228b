#include "term/door_input.h"

#include <gtest/gtest.h>

#include "comm/comm_state.h"
#include "comm/uart.h"
#include "console/sysop_keys.h"
#include "platform/dos/multitasker.h"
#include "session/door_session.h"
#include "session/outcome.h"
#include "support/door_fixture.h"

namespace {

using session::DoorSession;

class DoorInputTest : public testing_support::DoorFixture {
 protected:
  DoorInputTest() {
    // A multitasker whose time-slice release takes one second, so the
    // watchdogs' seconds are exact.
    platform::UseInterruptEnvironment(&windows_);
    platform::MultitaskerKind = platform::kWindowsEnhanced;
    clock_.SetStepPerRead(0);
    clock_.SetTime(12, 0, 0);
    DoorSession.LogonTime = {12, 0, 0};
    platform::TheConsole().SetWindow(1, 1, 80, 23);
  }
  void GoRemote() {
    DoorSession.BaudRate = 2400;
    std::string error;
    ASSERT_TRUE(ports_.Connect({1, 4}, &error));
    comm::ComOpen(1);
  }
  int SecondsSinceNoon() {
    platform::TimeOfDay t = clock_.Now();
    int s = platform::SecondsSinceMidnight(t) - 12 * 3600;
    return s < 0 ? s + 86400 : s;
  }
  platform::SimulatedEnvironment windows_{platform::kWindows95, &clock_, 1000};
};

TEST_F(DoorInputTest, InactivityEndsAfterThreePeriodsOfMoreThanSixtySeconds) {
  EXPECT_EQ(Run([] { term::DoorGetKey(); }), 0);
  // 61 + 61 + 61 seconds, then the message and a second's pause.
  EXPECT_EQ(SecondsSinceNoon(), 184);
  // Written on row 23 after an empty line; its own line end scrolls it to 22.
  EXPECT_EQ(ScreenRow(22), "Keyboard input time has expired!");
  EXPECT_EQ(AttrAt(1, 22), 0x0E);
}

// A caller who sent XOFF and then nothing: the watchdog's message waits a
// second for the caller at most, and the door ends three minutes after the
// last byte, as without the XOFF.
TEST_F(DoorInputTest, AnXoffDoesNotHoldTheWatchdogsEnd) {
  for (bool time_limit : {false, true}) {
    SCOPED_TRACE(time_limit ? "the time limit" : "inactivity");
    clock_.SetTime(12, 0, 0);
    session::ResetOutcome();
    comm::ResetComm();
    DoorSession.MinutesAllowed = time_limit ? 3 : 60;
    GoRemote();
    link()->CallerSends("\x13");  // XOFF
    EXPECT_EQ(Run([] { term::DoorGetKey(); }), 0);
    EXPECT_EQ(session::NotedOutcome(),
              time_limit ? session::Outcome::kTimeUp : session::Outcome::kInactive);
    EXPECT_LE(SecondsSinceNoon(), 3 * 60 + 5);
  }
}

TEST_F(DoorInputTest, APeriodAcrossMidnightIsMeasuredRightly) {
  clock_.SetTime(23, 59, 30);
  DoorSession.LogonTime = {23, 59, 30};
  EXPECT_EQ(Run([] { term::DoorGetKey(); }), 0);
  EXPECT_EQ(platform::SecondsSinceMidnight(clock_.Now()), 183 + 1 - 30);
}

TEST_F(DoorInputTest, TimeLimit) {
  DoorSession.MinutesAllowed = 0;
  EXPECT_EQ(Run([] { term::DoorGetKey(); }), 0);
  EXPECT_EQ(ScreenRow(22), "Sorry, your time has expired!");
  EXPECT_EQ(SecondsSinceNoon(), 1);  // the pause only

  keyboard_.Type("k");  // a key already waiting is served without the test
  std::uint8_t key = 0;
  EXPECT_EQ(Run([&] { key = term::DoorGetKey(); }), 0);
  EXPECT_EQ(key, 'k');
}

TEST_F(DoorInputTest, ExtendedKeysStartANewPassAndAreNeverReturned) {
  keyboard_.PressExtended(0x3B);  // F1
  keyboard_.PressExtended(0x40);  // F6
  keyboard_.Type("z");
  std::uint8_t key = 0;
  EXPECT_EQ(Run([&] { key = term::DoorGetKey(); }), 0);
  EXPECT_EQ(key, 'z');
  EXPECT_EQ(DoorSession.MinutesAllowed, 55);
}

TEST_F(DoorInputTest, TheSysopsKeyComesFirstAndTheCallersByteNext) {
  GoRemote();
  link()->CallerSends("c");
  platform::ServiceDevices(platform::ServicePoint::kWait);
  keyboard_.Type("s");
  EXPECT_EQ(term::DoorGetKey(), 's');
  EXPECT_EQ(term::DoorGetKey(), 'c');
  link()->CallerSends(std::string(1, '\0'));
  EXPECT_EQ(term::DoorGetKey(), 0);  // a NUL from the caller is a key like any other
}

TEST_F(DoorInputTest, TheCallersBytesNeverActAsSysopKeys) {
  GoRemote();
  // NUL and F9's scan code, F10 as a terminal sends it, Alt-D as ESC d.
  const std::string bytes = std::string("\0\x43", 2) +
                            "\x1B[21~\x1B"
                            "d";
  link()->CallerSends(bytes);
  std::string got;
  EXPECT_EQ(Run([&] {
              for (std::size_t i = 0; i < bytes.size(); ++i)
                got += static_cast<char>(term::DoorGetKey());
            }),
            0);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(runner_.runs.size(), 0u);  // no shell
  EXPECT_EQ(DoorSession.MinutesAllowed, 60);
}

TEST_F(DoorInputTest, ACallerWhoHangsUpAtAPromptIsNoticedAtOnce) {
  GoRemote();
  link()->CallerSendsLater(3, "", /*drop_carrier=*/true);
  EXPECT_EQ(Run([] { term::DoorGetKey(); }), 0);
  EXPECT_LE(SecondsSinceNoon(), 5);
  EXPECT_EQ(ScreenRow(22), "Loss of Carrier Detected!  Returning to BBS!");

  // Lost before the wait: the pass's own test, without a pause.
  link()->SetCarrier(false);
  const int before = SecondsSinceNoon();
  EXPECT_EQ(Run([] { term::DoorGetKey(); }), 0);
  EXPECT_EQ(SecondsSinceNoon(), before);
}

TEST_F(DoorInputTest, WithoutAMultitaskerTheWaitNeverReleases) {
  platform::SimulatedEnvironment dos(platform::kPlainDos, &clock_);
  platform::UseInterruptEnvironment(&dos);
  platform::MultitaskerKind = platform::kNoMultitasker;
  clock_.SetStepPerRead(10000);
  EXPECT_EQ(Run([] { term::DoorGetKey(); }), 0);
  EXPECT_EQ(dos.releases(), 0);
  EXPECT_EQ(ScreenRow(22), "Keyboard input time has expired!");
}

TEST_F(DoorInputTest, ReadLine) {
  struct Case {
    int max;
    std::string keys;
    std::string line;
    std::string shown;
  } cases[] = {
      {3, "abcd\r", "abc", "abc"},
      {3, "\b\bab\bc\r", "ac", "ac"},
      {3, "\r", "", ""},
      {0, std::string(85, 'x') + "\r", std::string(80, 'x'), std::string(80, 'x')},
      {-5, "\x1B\x7F\r", "\x1B\x7F", "\x1B\x7F"},  // stored, and shown as glyphs
  };
  for (const Case& c : cases) {
    platform::TheConsole().Reset(&keyboard_);
    platform::TheConsole().SetWindow(1, 1, 80, 23);
    keyboard_.Type(c.keys);
    EXPECT_EQ(term::DoorReadLine(c.max), c.line) << c.keys;
    EXPECT_EQ(ScreenRow(1), c.shown) << c.keys;
    EXPECT_EQ(platform::TheConsole().WhereY(), c.line.size() >= 80 ? 3 : 2)
        << c.keys;  // CR LF after
  }
}

TEST_F(DoorInputTest, ReadLineEchoesToTheCaller) {
  GoRemote();
  DoorSession.AnsiGraphics = false;
  link()->CallerSends("n\bNO!!\r");
  EXPECT_EQ(term::DoorReadLine(3), "NO!");
  EXPECT_EQ(link()->TakeSent(), "n\bNO!\r\n");
}

}  // namespace
