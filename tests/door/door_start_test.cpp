/*
 * Runs the door's start-up in-process and checks what it leaves in the session record, on the
 * simulated screen and in the exit code. A test writes the config, queues the typed name and sets
 * the command line before calling Run, because DoorStart takes its input from these. DoorStart can
 * end the run by itself, so what holds only while the door is up is checked inside the lambda, and
 * what the exit leaves behind is checked after Run returns. The session record and the console
 * outlive a run, so loops over several cases reset what the next case would otherwise inherit.
 */
#include "door/door_start.h"

#include <gtest/gtest.h>

#include "platform/dos/console.h"
#include "session/door_session.h"
#include "session/session_report.h"
#include "session/startup_error.h"
#include "support/door_fixture.h"

namespace {

using session::DoorSession;

class DoorStartTest : public testing_support::DoorFixture {
 protected:
  int StartWith(std::vector<std::string> params, const std::string& name = "John Doe\r",
                std::function<int(const door::PortRequest&)> check = nullptr) {
    // The second, third and fourth lines come back as DropPath, BbsName and SysopName in the
    // check-mode report below.
    dir_.Write("door.cfg", "GAP\r\n.\r\nBBS\r\nSysop\r\n0\r\n");
    dir_.Write("DOOR.SYS", "COM0:\r\n2400\r\n");
    keyboard_.Type(name);
    SetCommandLine(std::move(params));
    door::StartOptions options = StartOptions();
    options.check = std::move(check);
    return Run([&] { door::DoorStart(options); });
  }

  // Holds only after a run has ended. The window is then rows 24 to 25 and the cursor reads 1,1
  // because its position counts from the window's corner, not the screen's.
  void ExpectStatusRowsCleared() {
    platform::Console& console = platform::TheConsole();
    EXPECT_EQ(ScreenRow(24), "");
    EXPECT_EQ(ScreenRow(25), "");
    EXPECT_EQ(AttrAt(1, 24), 7);
    EXPECT_EQ(console.WindowTop(), 24);
    EXPECT_EQ(console.WindowBottom(), 25);
    EXPECT_EQ(console.WhereX(), 1);
    EXPECT_EQ(console.WhereY(), 1);
  }
};

// A leading $ marks hexadecimal, so $F gives 15. Text that is no number counts as 0 and start-up
// goes on, while a number outside 0 to 15 stops it and leaves ComIrq at 0.
TEST_F(DoorStartTest, IrqParameter) {
  struct Case {
    const char* param;
    int irq;
    bool stops;
  } cases[] = {{"5", 5, false}, {"0", 0, false}, {"15", 15, false}, {"$F", 15, false},
               {"X", 0, false}, {"16", 0, true}, {"-1", 0, true}};
  for (const Case& c : cases) {
    session::ResetDoorSession();
    // Without a fresh screen, the error text of a stopped case could still be on row 1 when the
    // next case looks for it.
    platform::TheConsole().Reset(&keyboard_);
    EXPECT_EQ(StartWith({"door.cfg", c.param}), c.stops ? session::kStartupErrorExitCode : 0)
        << c.param;
    EXPECT_EQ(DoorSession.ComIrq, c.irq) << c.param;
    bool stopped = ScreenRow(1) == "\xFE ERROR: Invalid Nonstandard IRQ!";
    EXPECT_EQ(stopped, c.stops) << c.param;
    ExpectStatusRowsCleared();
  }
}

TEST_F(DoorStartTest, LocalLogonPreparesTheScreen) {
  clock_.SetTime(23, 59, 30);
  // Leaves text where the status bar goes, so the row checks cannot pass merely because the screen
  // was blank from the start.
  platform::TheConsole().GotoXY(1, 24);
  platform::TheConsole().WriteString("left over");
  bool ran_to_end = false;
  dir_.Write("door.cfg", "junk\r\n\r\n\r\n\r\n0\r\n");
  keyboard_.Type("Mary\r");
  SetCommandLine({"door.cfg", "/L"});
  EXPECT_EQ(Run([&] {
              door::DoorStart(StartOptions());
              platform::Console& console = platform::TheConsole();
              for (int row = 1; row <= 23; ++row) EXPECT_EQ(ScreenRow(row), "");
              EXPECT_EQ(ScreenRow(24).substr(0, 5), " Mary");  // the first status bar
              EXPECT_EQ(console.WindowTop(), 1);
              EXPECT_EQ(console.WindowBottom(), 23);
              EXPECT_EQ(console.Attribute(), 7);
              // Shows that the checks above really ran: had DoorStart ended the run early with
              // code 0, they would have been skipped silently.
              ran_to_end = true;
            }),
            0);
  EXPECT_TRUE(ran_to_end);
  EXPECT_EQ(DoorSession.UserName, "Mary");
  EXPECT_EQ(DoorSession.FirstName, "Mary");
  EXPECT_EQ(DoorSession.ComIrq, 0);
  EXPECT_EQ(DoorSession.BaudRate, 0);
  EXPECT_EQ(DoorSession.LogonTime.Hour, 23);
  EXPECT_EQ(DoorSession.LogonTime.Second, 30);
  ExpectStatusRowsCleared();
}

// A leading blank gives an empty first name, because the cut is made at the first blank and
// nothing is trimmed.
TEST_F(DoorStartTest, FirstNameIsTheNameUpToItsFirstBlank) {
  struct Case {
    const char* name;
    const char* first;
  } cases[] = {{"John Doe", "John"}, {"Cher", "Cher"}, {" Lead", ""}, {"A  B C", "A"}};
  for (const Case& c : cases) {
    session::ResetDoorSession();
    ASSERT_EQ(StartWith({"door.cfg", "/L"}, std::string(c.name) + "\r"), 0);
    EXPECT_EQ(DoorSession.FirstName, c.first) << c.name;
  }
}

// From 23:59:30 to 0:01:10 is 100 seconds, which counts as 1 minute. A time of day earlier than
// the logon is taken as the next day, so 12:00 to 11:59 gives 1439.
TEST_F(DoorStartTest, MinutesOnCountsWholeMinutesAcrossMidnight) {
  struct Case {
    int logon_h, logon_m, logon_s, now_h, now_m, now_s;
    int minutes;
  } cases[] = {{23, 59, 30, 0, 1, 10, 1},
               {10, 0, 0, 10, 0, 59, 0},
               {10, 0, 0, 10, 1, 0, 1},
               {0, 0, 0, 23, 59, 59, 1439},
               {12, 0, 0, 11, 59, 0, 1439}};
  for (const Case& c : cases) {
    DoorSession.LogonTime = {static_cast<std::uint16_t>(c.logon_h),
                             static_cast<std::uint16_t>(c.logon_m),
                             static_cast<std::uint16_t>(c.logon_s)};
    clock_.SetTime(c.now_h, c.now_m, c.now_s);
    EXPECT_EQ(session::MinutesOn(), c.minutes) << c.logon_h << ":" << c.logon_m;
  }
  DoorSession.LogonTime = {10, 0, 0};
  clock_.SetTime(11, 1, 0);
  DoorSession.MinutesAllowed = 60;
  // 61 minutes used of 60 allowed: the result goes below zero and is not held at 0.
  EXPECT_EQ(session::MinutesLeft(), -1);
}

// The host's clock may be set back or forward while a caller is on (the end
// of summer time, a time server's step): the minutes on do not jump.
TEST_F(DoorStartTest, MinutesOnFollowTimeThatPassedNotTheClockFace) {
  clock_.SetTime(2, 30, 0);
  DoorSession.MinutesAllowed = 60;
  SetCommandLine({"door.cfg", "/L"});
  dir_.Write("door.cfg", "GAP\r\n.\r\nBBS\r\nSysop\r\n0\r\n");
  keyboard_.Type("Mary\r");
  EXPECT_EQ(Run([&] {
              door::DoorStart(StartOptions());
              // Read from the clock face alone, 2:30 to 1:30 would wrap past midnight to 1380
              // minutes, and the later 3:45 would give 75.
              clock_.SetTime(1, 30, 0);  // an hour back
              EXPECT_EQ(session::MinutesOn(), 0);
              EXPECT_EQ(session::MinutesLeft(), 60);
              clock_.AdvanceSeconds(61);
              clock_.SetTime(3, 45, 0);  // and forward
              EXPECT_EQ(session::MinutesOn(), 1);
            }),
            0);
}

TEST_F(DoorStartTest, CheckModeReportsAndEnds) {
  std::string report;
  EXPECT_EQ(StartWith({"door.cfg", "/L", "ignored"}, "Ann Lee\r",
                      [&](const door::PortRequest&) {
                        // The report is taken inside the callback, when the logon has already
                        // filled the session; the callback's return value becomes the exit code.
                        report = session::SessionReport();
                        return 3;
                      }),
            3);
  EXPECT_FALSE(door::DoorStarted());
  EXPECT_EQ(report,
            "UserName=Ann Lee\nFirstName=Ann\nLocation=\nPhoneNumber=\nAnsiGraphics=true\n"
            "SecurityLevel=0\nBaudRate=0\nMinutesAllowed=60\nBbsName=BBS\nSysopName=Sysop\n"
            "LockedBaud=0\nDropPath=.\nUserAlias=\nErrorCorrected=false\nNodeNumber=1\n"
            "ComIrq=0\nComPort=0\n");
}

}  // namespace
