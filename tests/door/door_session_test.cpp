// Whole door runs in-process: the disclaimer, the answer, the log, the
// disagree file and the hang-up, against the simulated PC.
#include "session/door_session.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "comm/comm_state.h"
#include "comm/uart.h"
#include "console/sysop_keys.h"
#include "door/answer_log.h"
#include "door/door_main.h"
#include "door/product.h"
#include "launch/journal.h"
#include "platform/host/host_clock.h"
#include "platform/pc/scan_codes.h"
#include "session/outcome.h"
#include "support/door_fixture.h"
#include "support/vterm_reference.h"
#include "term/show_file.h"

namespace {

const std::string kRule(71, '-');
const std::string kBannerLine = std::string(door::kBanner) + "\r\n";

std::string Lines(int count, const char* prefix = "line ") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

class DoorSessionTest : public testing_support::DoorFixture {
 protected:
  DoorSessionTest() {
    dir_.Write("DISCLAIM.TXT", "Be nice.\r\n");
    dir_.Write("DISAGREE.TXT", "Goodbye.\r\n");
  }
  void WriteConfig(const std::string& disclaimer = "DISCLAIM.TXT",
                   const std::string& disagree = "DISAGREE.TXT") {
    dir_.Write("door.cfg",
               "GAP\r\n.\r\nMy BBS\r\nSysop\r\n0\r\n" + disclaimer + "\r\n" + disagree + "\r\n");
  }
  // A local logon by Bob Local, then the keys.
  int RunLocal(const std::string& keys) {
    WriteConfig();
    keyboard_.Type("Bob Local\r" + keys);
    SetCommandLine({"door.cfg", "/L"});
    return Run([this] { door::DoorMain(DoorOptions()); });
  }
  // A remote caller, Jane Caller of Springfield, sending these bytes.
  int RunRemote(const std::string& caller_bytes, bool ansi = true) {
    if (!dir_.Read("door.cfg").size()) WriteConfig();
    WriteRemoteDropFile(38400, ansi);
    link()->CallerSends(caller_bytes);
    SetCommandLine({"door.cfg"});
    return Run([this] { door::DoorMain(DoorOptions()); });
  }
  std::string Log() { return dir_.Read("QUORVEL.LOG"); }
};

std::string AgreedRecord(const std::string& name, const std::string& city) {
  return kRule + "\r\n" + name + " calling from " + city + " has agreed to disclaimer terms.\r\n" +
         kRule + "\r\n\r\n\r\n";
}

std::string RefusedRecord(const std::string& name, const std::string& city,
                          const std::string& answer) {
  return kRule + "\r\n" + name + " calling from " + city + " has entered " + answer + " and\r\n" +
         "therefore has not agreed to disclaimer terms.\r\n" + kRule + "\r\n\r\n\r\n";
}

TEST_F(DoorSessionTest, LocalAgreement) {
  EXPECT_EQ(RunLocal("YES\r"), 0);
  EXPECT_EQ(Log(), kBannerLine + AgreedRecord("Bob Local", ""));  // two blanks: no city
}

TEST_F(DoorSessionTest, RefusedAnswersAreOfferedAgain) {
  EXPECT_EQ(RunLocal("Yes\rNO\ry\r\rYESS\r"), 0);  // the fourth S is not taken
  EXPECT_EQ(Log(), kBannerLine + AgreedRecord("Bob Local", ""));
}

TEST_F(DoorSessionTest, RemoteRefusalShowsTheDisagreeFileAndHangsUp) {
  link()->SetCarrierFollowsDtr(true);
  EXPECT_EQ(RunRemote("no!\rx"), 0);
  EXPECT_EQ(Log(), kBannerLine + RefusedRecord("Jane Caller", "Springfield", "no!"));
  const std::string sent = link()->sent();
  EXPECT_NE(sent.find("Goodbye."), std::string::npos);
  EXPECT_NE(sent.find("Press any key..."), std::string::npos);
  EXPECT_NE(sent.find(door::kClosingLine), std::string::npos);
  // DTR was dropped and raised again.
  ASSERT_FALSE(link()->dtr_changes().empty());
  EXPECT_EQ(link()->dtr_changes().back(), true);
  EXPECT_FALSE(link()->Carrier());
}

TEST_F(DoorSessionTest, TheCallerReceivesExactlyTheseBytes) {
  EXPECT_EQ(RunRemote("YES\r"), 0);
  const std::string grey = "\x1B[0;37;40m";
  const std::string field = "\x1B[0;37;44m";
  const std::string expected =
      "\x1B[2J\x1B[H"  // the clear before the file, homing the cursor on any terminal
      "Be nice." +
      grey + "\r\n" + grey +                           // its one line
      "\x1B[22;75H" + field + "   " + "\x1B[22;75H" +  // the answer field
      "YES" + grey + "\r\n" + field +                  // the echo and its line end
      grey + grey + "\r\n" + grey +                    // colour 7 on 0, an empty line
      door::kClosingLine + grey + "\r\n" + grey +      // the closing line
      grey;                                            // the exit's colour reset
  EXPECT_EQ(link()->sent(), expected);
}

// Callers on xterm-family terminals (Linux telnet clients, most terminal
// programs) see what a BBS terminal shows: after a board's banner left the
// cursor on row 8, the disclaimer starts on row 1 and the answer field is at
// row 22, column 75; after the shell the screen comes back cell for cell,
// however wide the window.
TEST_F(DoorSessionTest, TheCallersScreenIsRightOnXtermFamilyTerminals) {
  for (bool shell : {false, true}) {
    SCOPED_TRACE(shell ? "after the shell" : "at the prompt");
    std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
    session::ResetDoorSession();
    comm::ResetComm();
    platform::ResetVirtualPc();
    next_link_ = std::make_unique<platform::TestLink>();
    link_ = next_link_.get();
    dir_.Write("DISCLAIM.TXT", Lines(5, "rule "));
    if (shell) keyboard_.PressExtended(platform::kScanAltD);  // the shell, then the answer
    ASSERT_EQ(RunRemote("YES\r"), 0);
    // Up to the answer's echo: what the caller saw at the prompt.
    std::string sent = link()->TakeSent();
    sent.erase(sent.rfind("YES"));
    const std::string banner = "the board's banner" + std::string(7, '\n');
    testing_support::VtermReference bbs(25, 80);
    bbs.Feed(banner + sent);
    for (auto [rows, columns] : {std::pair{24, 80}, std::pair{43, 132}}) {
      SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
      testing_support::VtermReference xterm(rows, columns,
                                            testing_support::VtermReference::Kind::kXterm);
      xterm.Feed(banner);
      ASSERT_EQ(xterm.CursorRow(), 8);
      xterm.Feed(sent);
      for (int row = 1; row <= 22; ++row) {
        for (int column = 1; column <= 80; ++column) {
          ASSERT_EQ(xterm.Cell(column, row).glyph, bbs.Cell(column, row).glyph)
              << column << "," << row;
        }
      }
      EXPECT_EQ(xterm.Cell(1, 1).glyph, U'r');          // "rule 1" on row 1
      EXPECT_EQ(xterm.Cell(75, 22).attribute >> 4, 1);  // the blue answer field
    }
  }
}

TEST_F(DoorSessionTest, WithoutAnsiTheCallerGetsNoSequences) {
  EXPECT_EQ(RunRemote("yes\r", false), 0);
  EXPECT_EQ(link()->sent(),
            std::string("\x0C") + "Be nice.\r\n   yes\r\n\r\n" + door::kClosingLine + "\r\n");
}

TEST_F(DoorSessionTest, AnEmptyDisclaimerLineIsTheFirstErrorPath) {
  WriteConfig("", "DISAGREE.TXT");
  link()->SetCarrierFollowsDtr(true);
  EXPECT_EQ(RunRemote(""), 0);
  EXPECT_EQ(Log(), kBannerLine);
  EXPECT_NE(link()->sent().find("You Must Specify Disclaimer File Name In Your Config File!\x1B"),
            std::string::npos);
  EXPECT_NE(link()->sent().find("Run RODAZ!.EXE...\x1B"), std::string::npos);
  EXPECT_TRUE(link()->Carrier());  // not hung up
}

// A disclaimer file that cannot be opened is a configuration error too: the
// caller is told, the sysop is told which file, and nothing is asked.
TEST_F(DoorSessionTest, ADisclaimerThatCannotBeOpenedAsksNothing) {
  WriteConfig("MISSING.TXT");
  EXPECT_EQ(RunRemote("YES\r"), 0);
  EXPECT_EQ(Log(), kBannerLine);
  const std::string sent = link()->TakeSent();
  EXPECT_NE(sent.find("The Disclaimer File In Your Config File Cannot Be Opened!"),
            std::string::npos);
  EXPECT_EQ(sent.find("\x1B[22;75H"), std::string::npos);  // no answer field
  EXPECT_NE(ScreenText().find("ERROR: Unable to open the disclaimer file 'MISSING.TXT'!"),
            std::string::npos)
      << ScreenText();
}

TEST_F(DoorSessionTest, AnEmptyDisagreeLineIsTheSecondErrorPath) {
  WriteConfig("DISCLAIM.TXT", "");
  link()->SetCarrierFollowsDtr(true);
  EXPECT_EQ(RunRemote("NO!\r"), 0);
  EXPECT_EQ(Log(), kBannerLine + RefusedRecord("Jane Caller", "Springfield", "NO!"));
  EXPECT_NE(link()->sent().find("You Must Specify Not Agreed File Name In Your Config File!"),
            std::string::npos);
  EXPECT_NE(link()->sent().find("Run RODAZ!.EXE....\x1B"), std::string::npos);
  EXPECT_FALSE(link()->Carrier());  // hung up
}

TEST_F(DoorSessionTest, ACallerWhoHangsUpDuringTheDisagreeFileLeavesAWholeRecord) {
  dir_.Write("DISAGREE.TXT", Lines(30));
  link()->CallerSendsLater(40, "", /*drop_carrier=*/true);
  EXPECT_EQ(RunRemote("no!\r"), 0);
  EXPECT_EQ(Log(), kBannerLine + RefusedRecord("Jane Caller", "Springfield", "no!"));
}

TEST_F(DoorSessionTest, TheSysopEndsTheDoorWithF9) {
  WriteConfig();
  keyboard_.Type("Bob Local\r");
  keyboard_.PressExtended(0x43);
  SetCommandLine({"door.cfg", "/L"});
  EXPECT_EQ(Run([this] { door::DoorMain(DoorOptions()); }), 0);
  EXPECT_EQ(Log(), kBannerLine);
  EXPECT_EQ(ScreenRow(24), "");  // the exit cleared the bar
}

TEST_F(DoorSessionTest, TheLogReplacesACtrlZAtItsEnd) {
  dir_.Write("QUORVEL.LOG", "old line\r\n\x1A");
  EXPECT_EQ(RunLocal("YES\r"), 0);
  EXPECT_EQ(Log(), "old line\r\n" + kBannerLine + AgreedRecord("Bob Local", ""));
}

// A drop file's name and city go into QUORVEL.LOG: their control bytes
// (which could end lines, cut the next run's record at a Ctrl-Z, or act on
// the terminal of whoever prints the log) come out as blanks, and the next
// run appends after a whole record.
TEST_F(DoorSessionTest, DropFileFieldsCannotBreakTheLog) {
  WriteConfig();
  dir_.Write("DOOR.SYS",
             "COM1:\r\n38400\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\n"
             "Jane\x1B[2J\x07"
             "Caller\r\nSpring\x7F\tfield\r\n555-1234\r\n\r\n\r\n100\r\n\r\n\r\n\r\n"
             "60\r\nGR\r\n");
  SetCommandLine({"door.cfg"});
  link()->CallerSends("YES\r");
  ASSERT_EQ(Run([this] { door::DoorMain(DoorOptions()); }), 0);
  const std::string record = AgreedRecord("Jane [2J Caller", "Spring  field");
  EXPECT_EQ(Log(), kBannerLine + record);
  comm::ResetComm();
  platform::ResetVirtualPc();
  next_link_ = std::make_unique<platform::TestLink>();  // the next run's caller
  link_ = next_link_.get();
  link()->CallerSends("YES\r");
  ASSERT_EQ(Run([this] { door::DoorMain(DoorOptions()); }), 0);
  EXPECT_EQ(Log(), kBannerLine + record + kBannerLine + record);
}

// The journal's fields, quoted as CSV wants them, and its outcome for the
// ends that only the simulated clock reaches.
TEST_F(DoorSessionTest, JournalLinesAndTheEndsTheyRecord) {
  launch::JournalEntry entry;
  entry.start = "2026-12-22T13:05:09+01:00";
  entry.seconds = 42;
  entry.node = 3;
  entry.user = "O'Brien, \"Pat\"";
  entry.location = "Dublin\x9C";  // a pound sign in code page 437
  entry.security = 10;
  entry.rate = 2400;
  entry.bbs_type = "GAP";
  entry.outcome = "agreed";
  entry.answer = "yes";
  EXPECT_EQ(launch::JournalLine(entry),
            "2026-12-22T13:05:09+01:00,42,3,\"O'Brien, \"\"Pat\"\"\",,Dublin\u00A3,10,2400,GAP,"
            "agreed,yes,");
  // What a spreadsheet would run is shown as text; nothing else changes.
  const struct {
    const char* name;
    const char* field;
  } formulas[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1+1", "\"'+1+1\""},
      {"-2", "\"'-2\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"Jo-Ann =1", "Jo-Ann =1"},
  };
  for (const auto& formula : formulas) {
    entry.user = formula.name;
    entry.message = formula.name;
    const std::string line = launch::JournalLine(entry);
    EXPECT_EQ(line.substr(31, std::string(formula.field).size()), formula.field) << formula.name;
    EXPECT_EQ(line.substr(line.size() - std::string(formula.field).size()), formula.field)
        << formula.name;
  }

  struct End {
    const char* name;
    std::function<void()> act;
    session::Outcome outcome;
  };
  const End ends[] = {
      {"inactivity", [&] { clock_.SetStepPerRead(1000000); }, session::Outcome::kInactive},
      {"time up",
       [&] {
         session::DoorSession.MinutesAllowed = 1;
         clock_.SetStepPerRead(1000000);
       },
       session::Outcome::kTimeUp},
      {"F9", [&] { keyboard_.PressExtended(platform::kScanF9); }, session::Outcome::kSysopQuit},
  };
  for (const End& end : ends) {
    SCOPED_TRACE(end.name);
    session::ResetOutcome();
    session::ResetDoorSession();
    comm::ResetComm();
    platform::ResetVirtualPc();
    WriteConfig();
    keyboard_.Type("Bob Local\r");
    SetCommandLine({"door.cfg", "/L"});
    end.act();
    Run([this] { door::DoorMain(DoorOptions()); });
    EXPECT_EQ(session::NotedOutcome(), end.outcome);
    clock_.SetStepPerRead(100);
  }
}

// A caller who holds output with XOFF cannot hold the sysop: F9 still ends
// the door, and so does the caller's time running out, long before the
// three-minute stall.
TEST_F(DoorSessionTest, WhileOutputWaitsF9AndTheTimeLimitStillEndTheDoor) {
  struct Case {
    const char* name;
    bool f9;
    session::Outcome outcome;
  };
  for (const Case& c : {Case{"F9", true, session::Outcome::kSysopQuit},
                        Case{"time up", false, session::Outcome::kTimeUp}}) {
    SCOPED_TRACE(c.name);
    session::ResetOutcome();
    session::ResetDoorSession();
    comm::ResetComm();
    platform::ResetVirtualPc();
    next_link_ = std::make_unique<platform::TestLink>();
    link_ = next_link_.get();
    std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
    dir_.Write("DISCLAIM.TXT", Lines(2000));
    WriteConfig();
    WriteRemoteDropFile();
    if (c.f9) {
      keyboard_.Hold(50);
      keyboard_.PressExtended(platform::kScanF9);
    } else {
      dir_.Write("DOOR.SYS", dir_.Read("DOOR.SYS").substr(0, dir_.Read("DOOR.SYS").rfind("60")) +
                                 "1\r\nGR\r\n");  // one minute left
    }
    link()->CallerSends("\x13");  // XOFF, and nothing more
    SetCommandLine({"door.cfg"});
    const std::uint64_t start = clock_.MonotonicMicros();
    EXPECT_EQ(Run([this] { door::DoorMain(DoorOptions()); }), 0);
    EXPECT_EQ(session::NotedOutcome(), c.outcome);
    EXPECT_LT(clock_.MonotonicMicros() - start, 100'000'000u);  // well before the stall
    EXPECT_EQ(Log(), kBannerLine);
  }
}

TEST_F(DoorSessionTest, AFailedLogWriteEndsWith101) {
  ASSERT_EQ(symlink("/dev/full", dir_.Path("QUORVEL.LOG").c_str()), 0);
  EXPECT_EQ(RunLocal("YES\r"), 101);
}

TEST_F(DoorSessionTest, PagingPromptsAndTheirKeys) {
  const std::string prompt = std::string(term::kMorePrompt);
  std::string erase;
  for (int i = 0; i < 38; ++i) erase += "\b \b";
  struct Case {
    const char* name;
    int lines;
    std::string keys;
    int prompts;
    bool last_line_shown;
  } cases[] = {
      {"24 lines", 24, "\rYES\r", 1, true},
      {"50 lines", 50, "\r\rYES\r", 2, true},
      {"lower-case n", 80,
       " \x1Bn"
       "YES\r",
       1, true},
      {"s stops", 50, "sYES\r", 1, false},
      {"an empty file", 0, "YES\r", 0, true},
  };
  for (const Case& c : cases) {
    DoorSessionTest::SetUp();
    next_link_ = std::make_unique<platform::TestLink>();
    link_ = next_link_.get();
    comm::ResetComm();
    platform::ResetVirtualPc();
    session::ResetDoorSession();
    dir_.Write("DISCLAIM.TXT", Lines(c.lines));
    dir_.Write("QUORVEL.LOG", "");
    EXPECT_EQ(RunRemote(c.keys, /*ansi=*/false), 0) << c.name;
    const std::string sent = link()->sent();
    std::size_t prompts = 0;
    for (std::size_t at = sent.find(prompt); at != std::string::npos;
         at = sent.find(prompt, at + 1)) {
      ++prompts;
    }
    EXPECT_EQ(prompts, static_cast<std::size_t>(c.prompts)) << c.name;
    if (c.lines > 0) {
      const bool last_shown =
          sent.find("line " + std::to_string(c.lines) + "\r\n") != std::string::npos;
      EXPECT_EQ(last_shown, c.last_line_shown) << c.name;
    } else {
      EXPECT_EQ(sent.substr(0, 3), "\x0C\r\n") << c.name;  // one empty line
    }
    if (c.prompts > 0 && c.last_line_shown) {
      EXPECT_NE(sent.find(prompt + erase), std::string::npos) << c.name;
    }
  }
}

TEST_F(DoorSessionTest, LongLinesOfArtGoOutWhole) {
  const std::string row = "\x1B[1;31m" + std::string(600, '\xDB') + "\x1B[0m";
  dir_.Write("DISCLAIM.TXT", row + "\r\nnext\r\n");
  EXPECT_EQ(RunRemote("YES\r"), 0);
  EXPECT_NE(link()->sent().find(row + "\x1B[0;37;40m\r\n"), std::string::npos);
}

TEST_F(DoorSessionTest, LfOnlyFilesShowLikeTheirCrLfTwins) {
  dir_.Write("DISCLAIM.TXT", "one\ntwo\n");
  EXPECT_EQ(RunRemote("YES\r", false), 0);
  EXPECT_EQ(link()->sent().substr(0, 11), "\x0Cone\r\ntwo\r\n");
}

TEST(AnswerLogTest, DoorsOnSeveralNodesNeverInterleaveRecords) {
  testing_support::TempDir dir;
  platform::UseClock(&platform::HostClock());  // the lock's wait, while another node writes
  constexpr int kDoors = 8, kRecords = 200;
  for (int d = 0; d < kDoors; ++d) {
    if (fork() == 0) {
      door::AnswerLog log;
      log.Open();
      for (int r = 0; r < kRecords; ++r) {
        log.WriteRecord(
            {std::string(71, static_cast<char>('a' + d)), "node " + std::to_string(d), ""});
      }
      _exit(0);
    }
  }
  for (int d = 0; d < kDoors; ++d) wait(nullptr);
  const std::string log = dir.Read("QUORVEL.LOG");
  std::size_t records = 0;
  for (std::size_t at = 0; at < log.size(); ++records) {
    const char mark = log[at];
    const std::string expected =
        std::string(71, mark) + "\r\nnode " + std::to_string(mark - 'a') + "\r\n\r\n";
    ASSERT_EQ(log.compare(at, expected.size(), expected), 0) << "record " << records;
    at += expected.size();
  }
  EXPECT_EQ(records, static_cast<std::size_t>(kDoors * kRecords));
}

}  // namespace
