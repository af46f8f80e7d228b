/*
 * Runs ReadConfig on small configuration files and checks the exit code, the messages and the
 * fields stored in DoorSession. ReadWith writes the file, names it on the command line and runs
 * the program. After the configuration ReadConfig goes on to the drop file of the configured type,
 * so a good configuration still ends in a start-up error when that file is missing. Several tests
 * rely on this: they expect the error code and then check the fields, which were stored before it.
 */
#include "session/read_config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dos/console.h"
#include "session/door_session.h"
#include "session/session_state.h"
#include "session/startup_error.h"
#include "support/door_fixture.h"

namespace {

using session::DoorSession;

// Keeps the steps of one run together, so that a test states the content, further parameters and
// node settings and gets the exit code back.
class ReadConfigTest : public testing_support::DoorFixture {
 protected:
  // Runs ReadConfig on a configuration file with this content.
  int ReadWith(const std::string& content, std::vector<std::string> extra = {},
               session::NodeSettings node = {}) {
    dir_.Write("door.cfg", content);
    // The configuration file name has to be the first parameter; options such as "/l" follow it.
    std::vector<std::string> params = {"door.cfg"};
    params.insert(params.end(), extra.begin(), extra.end());
    SetCommandLine(params);
    return Run([&] { session::ReadConfig(node); });
  }
  // Opens in binary mode because PCBOARD.SYS and USERS have fixed offsets and must be copied byte
  // for byte.
  static std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

struct ConfigErrorCase {
  const char* name;
  std::string content;
  std::string message;
};

TEST_F(ReadConfigTest, EveryErrorHasItsMessageAndEndsWithOne) {
  const ConfigErrorCase cases[] = {
      {"line 5 not a number", "GAP\r\nC:\\BBS\r\nBBS\r\nSysop\r\n19200baud\r\n",
       "\xFE Error in configuration file 'door.cfg'!"},
      {"empty line 5, name on line 6", "GAP\r\nC:\\BBS\r\nBBS\r\nSysop\r\n\r\ndisc.txt\r\n",
       "\xFE Error in configuration file 'door.cfg'!"},
      {"unknown type", "PCBOARD\r\n\r\n\r\n\r\n0\r\n",
       "\xFE Error in configuration--invalid BBS type 'PCBOARD'!"},
      {"type with a blank", " tribbs\r\n\r\n\r\n\r\n0\r\n",
       "\xFE Error in configuration--invalid BBS type ' TRIBBS'!"},
      {"empty file", "", "\xFE Error in configuration--invalid BBS type ''!"},
      {"binary file", std::string("\x00\x01\xFF\x1B[2J\x80", 8) + "\r\n",
       "\xFE Error in configuration--invalid BBS type '" +
           std::string("\x00\x01\xFF\x1B[2J\x80", 8) + "'!"},
  };
  for (const ConfigErrorCase& c : cases) {
    session::ResetDoorSession();
    // Brings the next message back to row 1, where the check looks for it.
    platform::TheConsole().Reset(&keyboard_);
    EXPECT_EQ(ReadWith(c.content), session::kStartupErrorExitCode) << c.name;
    EXPECT_EQ(ScreenRow(1), c.message) << c.name;
    EXPECT_EQ(keyboard_.beeps() % 2, 0) << c.name;  // two BELs each time
  }
}

TEST_F(ReadConfigTest, MissingParameterAndMissingFile) {
  // No command line has been set at this point, so the name is missing.
  EXPECT_EQ(Run([] { session::ReadConfig(); }), session::kStartupErrorExitCode);
  EXPECT_EQ(ScreenRow(1), "\xFE ERROR: Config file name not specified on command line!");
  EXPECT_EQ(keyboard_.beeps(), 2);

  SetCommandLine({"Nowhere.cfg"});
  EXPECT_EQ(Run([] { session::ReadConfig(); }), session::kStartupErrorExitCode);
  // The screen was not reset after the first run, so this message is on row 2.
  EXPECT_EQ(ScreenRow(2), "\xFE ERROR: Unable to open file 'Nowhere.cfg'!");
}

TEST_F(ReadConfigTest, ReadsTheFieldsAndEndsTheDropPathWithABackslash) {
  struct Case {
    std::string line2;
    std::string drop_path;
  } cases[] = {{"C:\\BBS", "C:\\BBS\\"}, {"C:\\BBS\\", "C:\\BBS\\"}, {"", "\\"}};
  for (const Case& c : cases) {
    session::ResetDoorSession();
    // The drop file is missing there: a start-up error.
    EXPECT_EQ(ReadWith("gap\r\n" + c.line2 + "\r\nMy BBS\r\nThe Sysop\r\n0\r\n"),
              session::kStartupErrorExitCode);
    EXPECT_EQ(DoorSession.DropPath, c.drop_path);
    EXPECT_EQ(DoorSession.BbsName, "My BBS");
    EXPECT_EQ(DoorSession.SysopName, "The Sysop");
    EXPECT_EQ(DoorSession.LockedBaud, 0);
  }
  // The drop file is missing there; what matters is that no lock notice came first.
  EXPECT_EQ(ScreenRow(1).substr(0, 9), "\xFE ERROR: ");
}

// --drop naming the drop file itself, under the name the board gave it in
// either case, reads it as the configured type's drop file from its folder.
TEST_F(ReadConfigTest, ADropSettingThatNamesTheFileReadsThatFile) {
  // One row for each configured type, with the drop file that belongs to it.
  struct Case {
    const char* type;
    const char* example;  // examples/drop/<example>/<file>
    const char* file;
  } cases[] = {{"GAP", "gap", "DOOR.SYS"},    {"PCB", "pcb", "PCBOARD.SYS"},
               {"SF", "sf", "SFDOORS.DAT"},   {"RBBS", "rbbs", "DORINFO1.DEF"},
               {"WC", "wc", "CALLINFO.BBS"},  {"TRIBBS", "tribbs", "TRIBBS.SYS"},
               {"WWIV", "wwiv", "CHAIN.TXT"}, {"DOOR32", "door32", "DOOR32.SYS"}};
  for (const Case& c : cases) {
    for (bool lower : {false, true}) {
      std::string name = c.file;
      if (lower)
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      SCOPED_TRACE(name);
      session::ResetSession();
      const std::string example = std::string(EXAMPLES_DIR) + "/drop/" + c.example + "/";
      // Removes the file of the round before. Otherwise the upper-case name would still be there
      // when the lower-case one is tested.
      std::filesystem::remove_all(dir_.Path("board"));
      dir_.Write("board/node7/" + name, ReadWhole(example + c.file));
      // The PCB reader also needs USERS, and looks for it in the folder of the named file.
      if (std::string(c.type) == "PCB")
        dir_.Write("board/node7/USERS", ReadWhole(example + "USERS"));
      EXPECT_EQ(ReadWith(std::string(c.type) + "\r\nline 2 is not used\r\nB\r\nS\r\n0\r\n", {},
                         {dir_.Path("board/node7/" + name), 0}),
                0)
          << ScreenText();
      EXPECT_FALSE(DoorSession.UserName.empty());
      EXPECT_EQ(DoorSession.DropPath, dir_.Path("board/node7") + "\\");
    }
  }
}

// A board that writes DORINFO<node>.DEF: read on the node --node names when
// the folder has no DORINFO1.DEF, which is still read first when it does.
TEST_F(ReadConfigTest, DorinfoOfTheNode) {
  const std::string dorinfo = ReadWhole(std::string(EXAMPLES_DIR) + "/drop/rbbs/DORINFO1.DEF");
  std::string on_node_2 = dorinfo;
  // The example file uses COM2. Giving the copy another port lets ComPort tell which of the two
  // files was read: 3 for DORINFO2.DEF, 2 for DORINFO1.DEF.
  on_node_2.replace(on_node_2.find("COM"), 4, "COM3");
  dir_.Write("node/DORINFO2.DEF", on_node_2);
  const std::string config = "RBBS\r\nnode\r\nB\r\nS\r\n0\r\n";
  EXPECT_EQ(ReadWith(config, {}, {"", 2}), 0) << ScreenText();
  EXPECT_EQ(DoorSession.ComPort, 3);
  session::ResetSession();
  EXPECT_EQ(ReadWith(config, {}, {"", 3}), session::kStartupErrorExitCode);  // no DORINFO3.DEF
  EXPECT_NE(ScreenText().find("DORINFO3.DEF not found!"), std::string::npos) << ScreenText();
  session::ResetSession();
  // Now both files are there and the node is still 2, so port 2 shows that DORINFO1.DEF comes
  // first.
  dir_.Write("node/DORINFO1.DEF", dorinfo);
  EXPECT_EQ(ReadWith(config, {}, {"", 2}), 0);
  EXPECT_EQ(DoorSession.ComPort, 2);
}

// The rate may be hexadecimal: $4B00 is 4 * 4096 + 11 * 256 = 19200. Two lines of DOOR.SYS are
// enough for a clean return, since lines past the end read as empty or 0. The notice is not an
// error and does not beep.
TEST_F(ReadConfigTest, LockedRateNotice) {
  dir_.Write("DOOR.SYS", "COM1:\r\n2400\r\n");
  EXPECT_EQ(ReadWith("GAP\r\n.\r\n\r\n\r\n$4B00\r\n"), 0);
  EXPECT_EQ(DoorSession.LockedBaud, 19200);
  EXPECT_EQ(ScreenRow(1), "\xFE Serial port locked at: 19200");
  EXPECT_EQ(keyboard_.beeps(), 0);
}

TEST_F(ReadConfigTest, FourLineFileAndLongLines) {
  EXPECT_EQ(ReadWith("GAP\r\nC:\\BBS\r\n" + std::string(300, 'n') + "\r\nSysop"),
            session::kStartupErrorExitCode);  // no drop file there
  EXPECT_EQ(DoorSession.BbsName, std::string(255, 'n'));
  EXPECT_EQ(DoorSession.SysopName, "Sysop");
  EXPECT_EQ(DoorSession.LockedBaud, 0);
}

TEST_F(ReadConfigTest, LfOnlyFileReadsLikeItsCrLfTwin) {
  const std::string crlf = "WWIV\r\n/bbs/node1\r\nMy BBS\r\nSysop\r\n38400\r\n";
  std::string lf = crlf;
  for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.replace(p, 2, "\n");
  // Both stop at the missing drop file, after the configuration.
  ASSERT_EQ(ReadWith(crlf), session::kStartupErrorExitCode);
  // A copy, because the second run writes to the same global record.
  session::DoorSessionRecord from_crlf = DoorSession;
  session::ResetDoorSession();
  ASSERT_EQ(ReadWith(lf), session::kStartupErrorExitCode);
  EXPECT_EQ(DoorSession.DropPath, from_crlf.DropPath);
  EXPECT_EQ(DoorSession.BbsName, from_crlf.BbsName);
  EXPECT_EQ(DoorSession.SysopName, from_crlf.SysopName);
  EXPECT_EQ(DoorSession.LockedBaud, 38400);
  EXPECT_EQ(ScreenRow(1), ScreenRow(2));  // the same lock notice twice
}

// With "/l" neither the unknown type nor the locked rate matters: there is no error and no notice.
// The keys answer three prompts: a bare Enter, two blanks deleted again before Enter, and then a
// name. The first two leave the name empty, so the question is repeated.
TEST_F(ReadConfigTest, LocalLogonAsksUntilANameIsGiven) {
  keyboard_.Type("\r  \b\b\rJohn Doe\r");
  EXPECT_EQ(ReadWith("NOT A TYPE\r\nC:\\BBS\r\n\r\n\r\n19200\r\n", {"/l"}), 0);
  EXPECT_EQ(DoorSession.UserName, "John Doe");
  EXPECT_EQ(DoorSession.DropPath, "C:\\BBS");  // left as read
  EXPECT_EQ(ScreenText(),
            "\xFE Local Logon\n"
            "\xFE Please enter your name:\n"
            "\xFE Please enter your name:\n"
            "\xFE Please enter your name: John Doe");
  EXPECT_EQ(keyboard_.beeps(), 0);
}

}  // namespace
