/*
 * Feeds small drop files to the readers and compares what lands in the global DoorSession, or the
 * error message on the screen, with what is expected. A test builds the content, Read puts it
 * under node/ in the test directory, and ReadAgain runs the reader as a program and turns its end
 * into a message row. DoorSession outlives a single read, so tests that read several files either
 * reset it between cases or overwrite the fields they check. Line numbers in a drop file count
 * from 1, indexes into the line vectors from 0.
 */
#include "session/drop_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "session/door_session.h"
#include "session/session_state.h"
#include "session/startup_error.h"
#include "support/door_fixture.h"

namespace {

using session::DoorSession;

// Joins lines with CR LF (or LF), each line ended.
std::string File(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Runs one reader at a time against the node folder. The result is a string: empty means the
// reader came back and DoorSession can be checked, anything else is the error text on row 1.
class DropFilesTest : public testing_support::DoorFixture {
 protected:
  // The base constructor has already reset the layers when this body runs, so the path set here
  // stays. It ends in a backslash because the file name is appended directly to it.
  DropFilesTest() { DoorSession.DropPath = "node\\"; }
  // Writes the file into the drop directory and runs the reader; returns
  // the message row ("" when the reader returned).
  std::string Read(const char* name, const std::string& content, void (*reader)()) {
    dir_.Write(std::string("node/") + name, content);
    return ReadAgain(reader);
  }
  std::string ReadAgain(void (*reader)()) {
    // A fresh screen puts the next message on row 1, even when an earlier read in the same test
    // has already printed one.
    platform::TheConsole().Reset(&keyboard_);
    // Set only if control comes back from the reader. A start-up error ends the program inside
    // Run, so the flag stays false and the exit code has to be the error code.
    bool returned = false;
    const int code = Run([&] {
      reader();
      returned = true;
    });
    EXPECT_EQ(code, returned ? 0 : session::kStartupErrorExitCode);  // a message is an error
    return returned ? "" : ScreenRow(1);
  }
};

std::vector<std::string> FullDoorSys() {
  std::vector<std::string> lines = {
      "COM2:",    "19200", "8",   "3",        "19200",           "Y",
      "Y",        "Y",     "Y",   "John Doe", "Springfield, IL", "555-1234",
      "555-4321", "pw",    "110", "42",       "12/22/26",        "3600",
      "45",       "GR"};
  for (int i = 21; i <= 35; ++i) lines.push_back("x");
  lines.push_back("JD");
  lines.push_back("x");
  lines.push_back("Y");
  return lines;
}

// What each format's reader makes of a typical file of its board.
struct FieldsCase {
  const char* name;
  const char* file;
  std::string content;
  void (*reader)();
  session::DoorSessionRecord expected;  // DropPath aside
  // The loop sets the session's handle to -1 before each read, so this default means that the
  // reader left it alone.
  int door32_handle = -1;
};

// Builds an expected record by position. Port, security, minutes and node have the same type, so
// swapping two of them still compiles; keep to the order of the parameters.
session::DoorSessionRecord Caller(std::string user, std::string alias, std::string location,
                                  std::int16_t port, std::int32_t rate, std::int16_t security,
                                  std::int16_t minutes, std::int16_t node, bool ansi,
                                  bool error_corrected, std::string phone = "") {
  session::DoorSessionRecord r;
  r.UserName = std::move(user);
  r.UserAlias = std::move(alias);
  r.Location = std::move(location);
  r.PhoneNumber = std::move(phone);
  r.ComPort = port;
  r.BaudRate = rate;
  r.SecurityLevel = security;
  r.MinutesAllowed = minutes;
  r.NodeNumber = node;
  r.AnsiGraphics = ansi;
  r.ErrorCorrected = error_corrected;
  return r;
}

std::vector<std::string> SfdoorsLines() {
  std::vector<std::string> lines(24, "x");
  lines[1] = "Sue Spit";
  lines[4] = "9600";
  lines[5] = "2";
  lines[6] = "50";
  lines[9] = "TRUE";
  lines[10] = "12";
  lines[20] = "FALSE";
  lines[23] = "7";
  return lines;
}

// Reads one typical file per case and compares the whole caller record. DORINFO1.DEF joins first
// and last name, and the alias repeats the result.
TEST_F(DropFilesTest, EachFormatsFields) {
  // Shared by the CR LF and the LF case, which must give the same record.
  const session::DoorSessionRecord door_sys =
      Caller("John Doe", "JD", "Springfield, IL", 2, 19200, 110, 45, 3, true, true, "555-1234");
  const FieldsCase cases[] = {
      {"DOOR.SYS", "DOOR.SYS", File(FullDoorSys()), session::ReadDoorSys, door_sys},
      {"door.sys, LF only", "door.sys", File(FullDoorSys(), "\n"), session::ReadDoorSys, door_sys},
      {"DORINFO1.DEF", "DORINFO1.DEF",
       File({"BBS", "SYSOP", "ONE", "COM1", "2400 BAUD,N,8,1", "0", "JOHN", "DOE", "Boston", "1",
             "30", "90"}),
       session::ReadDorinfoDef,
       Caller("JOHN DOE", "JOHN DOE", "Boston", 1, 2400, 30, 90, 1, true, false)},
      {"TRIBBS.SYS", "tribbs.sys",
       File({"1", "Tim Tri", "x", "25", "x", "Y", "33", "x", "x", "x", "2", "1", "14400", "x", "x",
             "Y", "x", "x", "TT"}),
       session::ReadTribbsSys, Caller("Tim Tri", "TT", "", 1, 14400, 25, 33, 2, true, true)},
      {"SFDOORS.DAT", "SFDOORS.DAT", File(SfdoorsLines()), session::ReadSfdoorsDat,
       Caller("Sue Spit", "Sue Spit", "", 2, 9600, 12, 50, 7, true, false)},
      {"DOOR32.SYS, a socket", "DOOR32.SYS",
       File({"2", "7", "38400", "Mystic 1.12", "4", "Dee Thirty", "dee", "20", "40", "1", "3"}),
       session::ReadDoor32Sys, Caller("Dee Thirty", "dee", "", 1, 38400, 20, 40, 3, true, false),
       7},
      {"DOOR32.SYS, local", "DOOR32.SYS",
       File({"0", "0", "38400", "x", "1", "Local Sysop", "ls", "255", "60", "0", "1"}),
       session::ReadDoor32Sys, Caller("Local Sysop", "ls", "", 0, 0, 255, 60, 1, false, false)},
  };
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset has to come before DropPath is set, since the path is part of the record. The
    // handle lives in session::Session, so it is set back separately.
    session::ResetDoorSession();
    session::Session.Door32CommHandle = -1;
    DoorSession.DropPath = "node\\";
    EXPECT_EQ(Read(c.file, c.content, c.reader), "");
    const session::DoorSessionRecord& s = DoorSession;
    const session::DoorSessionRecord& e = c.expected;
    EXPECT_EQ(s.UserName, e.UserName);
    EXPECT_EQ(s.UserAlias, e.UserAlias);
    EXPECT_EQ(s.Location, e.Location);
    EXPECT_EQ(s.PhoneNumber, e.PhoneNumber);
    EXPECT_EQ(s.ComPort, e.ComPort);
    EXPECT_EQ(s.BaudRate, e.BaudRate);
    EXPECT_EQ(s.SecurityLevel, e.SecurityLevel);
    EXPECT_EQ(s.MinutesAllowed, e.MinutesAllowed);
    EXPECT_EQ(s.NodeNumber, e.NodeNumber);
    EXPECT_EQ(s.AnsiGraphics, e.AnsiGraphics);
    EXPECT_EQ(s.ErrorCorrected, e.ErrorCorrected);
    EXPECT_EQ(session::Session.Door32CommHandle, c.door32_handle);
    // File names match in either case, so a DOOR.SYS left behind could be read in place of the
    // door.sys of the next case.
    std::filesystem::remove(dir_.Path(std::string("node/") + c.file));
  }
}

// Changes single lines of the full file and checks the field that depends on them. Numbers may be
// hexadecimal ($3C is 60) and are cut to 16 bits (70000 - 65536 = 4464). The graphics line must be
// exactly "GR": lower case or a trailing blank turns graphics off.
TEST_F(DropFilesTest, DoorSysLineByLine) {
  struct Case {
    const char* name;
    // The first member is the line number counted from 1, as in the format; the loop subtracts 1
    // for the index.
    std::vector<std::pair<int, std::string>> lines;  // changes to the full file
    std::function<void()> check;
  } cases[] = {
      {"COM0: skips the rate",
       {{1, "COM0:"}, {2, "2400"}},
       [] {
         EXPECT_EQ(DoorSession.ComPort, 0);
         EXPECT_EQ(DoorSession.BaudRate, 0);
         EXPECT_EQ(DoorSession.NodeNumber, 3);
       }},
      {"COM5:", {{1, "COM5:"}}, [] { EXPECT_EQ(DoorSession.ComPort, 5); }},
      {"LOCAL", {{1, "LOCAL"}}, [] { EXPECT_EQ(DoorSession.ComPort, 0); }},
      {"short port line", {{1, "CO"}}, [] { EXPECT_EQ(DoorSession.ComPort, 0); }},
      {"NG", {{20, "NG"}}, [] { EXPECT_FALSE(DoorSession.AnsiGraphics); }},
      {"gr", {{20, "gr"}}, [] { EXPECT_FALSE(DoorSession.AnsiGraphics); }},
      {"GR and a blank", {{20, "GR "}}, [] { EXPECT_FALSE(DoorSession.AnsiGraphics); }},
      {"N keeps ErrorCorrected", {{38, "N"}}, [] { EXPECT_FALSE(DoorSession.ErrorCorrected); }},
      {"-1", {{15, "-1"}}, [] { EXPECT_EQ(DoorSession.SecurityLevel, -1); }},
      {"70000 keeps 16 bits", {{15, "70000"}}, [] { EXPECT_EQ(DoorSession.SecurityLevel, 4464); }},
      {"$3C", {{19, "$3C"}}, [] { EXPECT_EQ(DoorSession.MinutesAllowed, 60); }},
      {"300 characters",
       {{10, std::string(300, 'N')}},
       [] {
         // A line is cut at 255 characters and its other 45 are dropped. If they were left over
         // they would be taken as the next line, and Location would be a row of N.
         EXPECT_EQ(DoorSession.UserName, std::string(255, 'N'));
         EXPECT_EQ(DoorSession.Location, "Springfield, IL");
       }},
  };
  for (const Case& c : cases) {
    session::ResetDoorSession();
    DoorSession.DropPath = "node\\";
    std::vector<std::string> lines = FullDoorSys();
    for (const auto& [line, text] : c.lines) lines[static_cast<std::size_t>(line - 1)] = text;
    EXPECT_EQ(Read("DOOR.SYS", File(lines), session::ReadDoorSys), "") << c.name;
    // The check reads the global record, so it has to run before the next case resets it.
    c.check();
  }
}

TEST_F(DropFilesTest, AnEmptyNumberLineShiftsEveryLaterLine) {
  std::vector<std::string> lines = FullDoorSys();
  lines[3] = "";
  // Line 5's number is the node; the name comes from line 11; and a later
  // number read lands on line 20's text.
  EXPECT_EQ(Read("DOOR.SYS", File(lines), session::ReadDoorSys),
            "\xFE ERROR: Could not read from file: node/DOOR.SYS");
  // Fields stored before the failing line keep their values; this reader does not undo them.
  EXPECT_EQ(DoorSession.NodeNumber, 19200);
  EXPECT_EQ(DoorSession.UserName, "Springfield, IL");
}

TEST_F(DropFilesTest, ADoorSysThatEndsEarly) {
  std::vector<std::string> lines = FullDoorSys();
  // Keeps the lines up to the phone number. Reading past the end is no error: missing numbers
  // become 0 and missing texts become empty.
  lines.resize(12);
  EXPECT_EQ(Read("DOOR.SYS", File(lines), session::ReadDoorSys), "");
  EXPECT_EQ(DoorSession.SecurityLevel, 0);
  EXPECT_EQ(DoorSession.MinutesAllowed, 0);
  EXPECT_FALSE(DoorSession.AnsiGraphics);
  EXPECT_EQ(DoorSession.UserAlias, "");
}

// Pins the exact wording, which differs between formats in phrase and closing "!". For the missing
// files here the message gives the lower-case name that was looked for, for a malformed one the
// name as it is on disk. In DORINFO1.DEF "2400,N,8,1" fails where "2400 BAUD,N,8,1" is read,
// because a blank must end the number.
TEST_F(DropFilesTest, FailureMessages) {
  struct Case {
    const char* name;
    const char* file;  // "" writes nothing
    std::string content;
    void (*reader)();
    std::string message;
  } cases[] = {
      {"DOOR.SYS missing", "", "", session::ReadDoorSys, "\xFE ERROR: node/door.sys not found!"},
      {"DOOR.SYS malformed", "DOOR.SYS", "COM1:\r\n12AB\r\n", session::ReadDoorSys,
       "\xFE ERROR: Could not read from file: node/DOOR.SYS"},
      {"DORINFO1.DEF malformed", "DORINFO1.DEF", File({"", "", "", "COM1", "2400,N,8,1"}),
       session::ReadDorinfoDef, "\xFE ERROR reading from file: node/DORINFO1.DEF"},
      {"CALLINFO.BBS missing", "", "", session::ReadCallinfoBbs,
       "\xFE ERROR: node/callinfo.bbs not found!"},
      {"SFDOORS.DAT malformed", "SFDOORS.DAT", File({"", "A", "", "", "x"}),
       session::ReadSfdoorsDat, "\xFE ERROR reading from file: node/SFDOORS.DAT!"},
      {"CHAIN.TXT malformed", "CHAIN.TXT", File({"", "", "", "", "", "", "", "", "", "", "sec"}),
       session::ReadChainTxt, "\xFE ERROR reading from file: node/CHAIN.TXT!"},
      {"TRIBBS.SYS missing", "", "", session::ReadTribbsSys,
       "\xFE ERROR: node/tribbs.sys not found!"},
      {"DOOR32.SYS missing", "", "", session::ReadDoor32Sys,
       "\xFE ERROR: node/door32.sys not found!"},
  };
  for (const Case& c : cases) {
    // Clears the folder so that a "missing" case cannot find the file of an earlier case.
    std::filesystem::remove_all(dir_.Path("node"));
    std::string message = *c.file ? Read(c.file, c.content, c.reader) : ReadAgain(c.reader);
    EXPECT_EQ(message, c.message) << c.name;
  }
}

// A drop file that is there but does not open as a file (here a FIFO, which
// the door never reads: it could wait for a writer for ever).
TEST_F(DropFilesTest, AnOpenFailureHasTwoBlanks) {
  // Writing and then removing a plain file leaves the node folder in place, which mkfifo needs
  // because it does not create parent folders.
  dir_.Write("node/DOOR.SYS", "");
  std::filesystem::remove(dir_.Path("node/DOOR.SYS"));
  ASSERT_EQ(mkfifo(dir_.Path("node/DOOR.SYS").c_str(), 0644), 0);
  EXPECT_EQ(ReadAgain(session::ReadDoorSys), "\xFE ERROR opening file:  node/DOOR.SYS!");
}

TEST_F(DropFilesTest, CallinfoRateCodesAndConnection) {
  struct Case {
    std::string code;
    std::int32_t rate;
  } cases[] = {{"0", 2400},  {"1", 300}, {"2", 1200}, {"3", 9600},  {"4", 19200}, {"5", 0},
               {"6", 38400}, {"7", 777}, {"x", 2400}, {"3 ", 2400}, {" 3", 9600}};
  for (const Case& c : cases) {
    // A value that no code stands for. Code "7" is expected to leave the rate untouched, which
    // shows as 777; the other codes must replace it.
    DoorSession.BaudRate = 777;
    std::vector<std::string> lines(35, "");
    lines[0] = "Ann";
    lines[1] = c.code;
    lines[3] = "10";
    lines[4] = "20";
    lines[28] = "COM3";
    // This exact text leaves ErrorCorrected false.
    lines[32] = "Normal Connection";
    lines[34] = "4";
    DoorSession.ErrorCorrected = false;
    EXPECT_EQ(Read("CALLINFO.BBS", File(lines), session::ReadCallinfoBbs), "") << c.code;
    EXPECT_EQ(DoorSession.BaudRate, c.rate) << "'" << c.code << "'";
    EXPECT_EQ(DoorSession.ComPort, 3);
    EXPECT_EQ(DoorSession.NodeNumber, 4);
    EXPECT_FALSE(DoorSession.ErrorCorrected);
  }
  // A "1" on the other lines keeps the number fields readable. ErrorCorrected is still false from
  // the loop, so a true value afterwards must come from this read.
  std::vector<std::string> lines(35, "1");
  lines[32] = "";
  EXPECT_EQ(Read("CALLINFO.BBS", File(lines), session::ReadCallinfoBbs), "");
  EXPECT_TRUE(DoorSession.ErrorCorrected);  // any other text
}

// Seconds become whole minutes rounded down: 119 gives 1, 59 gives 0, 15300.00 gives 255. A
// fraction is allowed after digits, but ".5" fails for want of a leading digit. The rate "KB"
// counts as 0, while "K" alone is an error.
TEST_F(DropFilesTest, ChainTxtSecondsAndRates) {
  struct Case {
    std::string seconds, rate;
    int minutes;
    std::int32_t baud;
    bool fails;
  } cases[] = {
      {"119", "2400", 1, 2400, false}, {"59", "2400", 0, 2400, false},
      {"3600.00", "KB", 60, 0, false}, {"15300.00", "38400", 255, 38400, false},
      {"36a0.00", "2400", 0, 0, true}, {".5", "2400", 0, 0, true},
      {"3600", "K", 60, 0, true},
  };
  for (const Case& c : cases) {
    // "0" is valid as a number and as text, so a failure can come only from the two lines under
    // test.
    std::vector<std::string> lines(21, "0");
    lines[1] = "alias";
    lines[2] = "Real Name";
    lines[13] = "1";
    lines[15] = c.seconds;
    lines[19] = c.rate;
    lines[20] = "1";
    const std::string message = Read("CHAIN.TXT", File(lines, "\n"), session::ReadChainTxt);
    EXPECT_EQ(!message.empty(), c.fails) << c.seconds << " " << c.rate;
    // A failing read stops part way through the file, so its fields are not compared.
    if (c.fails) continue;
    EXPECT_EQ(DoorSession.MinutesAllowed, c.minutes) << c.seconds;
    EXPECT_EQ(DoorSession.BaudRate, c.baud) << c.rate;
    EXPECT_EQ(DoorSession.UserName, "Real Name");
    EXPECT_EQ(DoorSession.UserAlias, "alias");
    EXPECT_TRUE(DoorSession.AnsiGraphics);
  }
}

// A PCBOARD.SYS record and a USERS file with the caller at record 2.
struct PcBoardFiles {
  // The record is 128 bytes with fields at fixed offsets. A replacement must be as long as what it
  // replaces, or the fields behind it move.
  std::string call = std::string(128, ' ');
  // Two user records of 400 bytes. Record n starts at (n - 1) * 400, so record 2 starts at 400 and
  // record 1 stays blank.
  std::string users = std::string(800, ' ');
  PcBoardFiles() {
    call.replace(10, 1, "1");
    call.replace(11, 1, "Y");
    call.replace(18, 5, "2400 ");
    // The record number takes two bytes, low byte first: 2 + 0 * 256 = 2.
    call[23] = 2;
    call[24] = 0;
    call.replace(84, 25, "PAT PCB                  ");
    // The minutes are stored low byte first as well: 0x2C + 0x01 * 256 = 44 + 256 = 300.
    call[109] = static_cast<char>(0x2C);  // 300 minutes
    call[110] = 0x01;
    call[111] = 5;
    call[125] = '2';
    users.replace(400 + 25, 24, "Dallas, TX              ");
    users.replace(400 + 61, 13, "214-555-0100 ");
    // The security level is one unsigned byte. Read as a signed char it would come out as -1
    // instead of 255.
    users[400 + 107] = static_cast<char>(255);
  }
};

// Combines both files: name, port, rate, node and minutes come from PCBOARD.SYS, while location,
// phone and security level come from the USERS record it points to. The blanks that pad the fields
// are trimmed.
TEST_F(DropFilesTest, PcboardSysAndUsers) {
  PcBoardFiles files;
  dir_.Write("node/USERS", files.users);
  EXPECT_EQ(Read("PCBOARD.SYS", files.call, session::ReadPcboardSys), "");
  EXPECT_EQ(DoorSession.ComPort, 2);
  EXPECT_TRUE(DoorSession.ErrorCorrected);
  EXPECT_EQ(DoorSession.NodeNumber, 5);
  EXPECT_EQ(DoorSession.BaudRate, 2400);
  EXPECT_EQ(DoorSession.UserName, "PAT PCB");
  EXPECT_EQ(DoorSession.UserAlias, "PAT PCB");
  EXPECT_EQ(DoorSession.Location, "Dallas, TX");
  EXPECT_TRUE(DoorSession.AnsiGraphics);
  EXPECT_EQ(DoorSession.SecurityLevel, 255);
  EXPECT_EQ(DoorSession.MinutesAllowed, 300);
  EXPECT_EQ(DoorSession.PhoneNumber, "214-555-0100");
}

// The port is the character code minus that of '0', so a blank gives 32 - 48 = -16. Record numbers
// start at 1 and the file holds two, so 0 and 3 both fail. A PCBOARD.SYS of 127 bytes is too
// short, while bytes after the first 128 are ignored.
TEST_F(DropFilesTest, PcboardFieldsAndFailures) {
  struct Case {
    const char* name;
    // Gets a fresh pair of files for each case, so changes do not add up.
    std::function<void(PcBoardFiles&)> change;
    std::string message;
    std::function<void()> check;
  } cases[] = {
      {"Local", [](PcBoardFiles& f) { f.call.replace(18, 5, "Local"); }, "",
       [] { EXPECT_EQ(DoorSession.BaudRate, 0); }},
      {"19200", [](PcBoardFiles& f) { f.call.replace(18, 5, "19200"); }, "",
       [] { EXPECT_EQ(DoorSession.BaudRate, 19200); }},
      {"port blank", [](PcBoardFiles& f) { f.call[125] = ' '; }, "",
       [] { EXPECT_EQ(DoorSession.ComPort, -16); }},
      {"port 0", [](PcBoardFiles& f) { f.call[125] = '0'; }, "",
       [] { EXPECT_EQ(DoorSession.ComPort, 0); }},
      {"no graphics, no error correction",
       [](PcBoardFiles& f) {
         f.call[10] = '0';
         f.call[11] = 'N';
       },
       "",
       [] {
         EXPECT_FALSE(DoorSession.AnsiGraphics);
         EXPECT_FALSE(DoorSession.ErrorCorrected);  // PCBOARD.SYS can turn it off
       }},
      {"blank name", [](PcBoardFiles& f) { f.call.replace(84, 25, std::string(25, ' ')); }, "",
       [] { EXPECT_EQ(DoorSession.UserName, ""); }},
      {"record 1", [](PcBoardFiles& f) { f.call[23] = 1; }, "",
       [] { EXPECT_EQ(DoorSession.Location, ""); }},
      {"record 0", [](PcBoardFiles& f) { f.call[23] = 0; },
       "\xFE ERROR reading from file: node/users!", [] {}},
      {"record past the end", [](PcBoardFiles& f) { f.call[23] = 3; },
       "\xFE ERROR reading from file: node/users!", [] {}},
      {"PCBOARD.SYS of 127 bytes", [](PcBoardFiles& f) { f.call.resize(127); },
       "\xFE ERROR reading from file: node/pcboard.sys!", [] {}},
      {"PCBOARD.SYS of 200 bytes", [](PcBoardFiles& f) { f.call.resize(200, 'z'); }, "",
       [] { EXPECT_EQ(DoorSession.UserName, "PAT PCB"); }},
  };
  for (const Case& c : cases) {
    session::ResetDoorSession();
    DoorSession.DropPath = "node\\";
    PcBoardFiles files;
    c.change(files);
    dir_.Write("node/users", files.users);
    EXPECT_EQ(Read("pcboard.sys", files.call, session::ReadPcboardSys), c.message) << c.name;
    // The reset left the name empty. It must still be so after a failure in USERS, although
    // PCBOARD.SYS, which holds the name, was complete.
    if (!c.message.empty()) {
      EXPECT_EQ(DoorSession.UserName, "") << c.name;  // nothing written
    }
    c.check();
  }
}

// A PCBOARD.SYS of 10 bytes would fail by itself, so the message about USERS shows that both files
// are looked for before the first is read.
TEST_F(DropFilesTest, UsersMissingIsFoundBeforeAnyOpen) {
  PcBoardFiles files;
  EXPECT_EQ(Read("PCBOARD.SYS", files.call.substr(0, 10), session::ReadPcboardSys),
            "\xFE ERROR: node/USERS not found!");
}

// TrimSpaces takes blanks off both ends but leaves tabs and NUL characters. The NUL case passes a
// length because a plain literal would end at the NUL.
TEST_F(DropFilesTest, TrimSpacesAndFileExists) {
  struct Case {
    std::string in, out;
  } cases[] = {{"  a b  ", "a b"},
               {"     ", ""},
               {"\tx ", "\tx"},
               {std::string("\0 ", 2), std::string(1, '\0')}};
  for (const Case& c : cases) {
    std::string text = c.in;
    session::TrimSpaces(text);
    EXPECT_EQ(text, c.out);
  }
  EXPECT_FALSE(session::FileExists(""));
  EXPECT_FALSE(session::FileExists("node\\nothing"));
  dir_.Write("node/Thing.Dat", "x");
  // A name is found with backslashes as separators and in a different case from the one on disk.
  EXPECT_TRUE(session::FileExists("NODE\\THING.DAT"));
}

}  // namespace
