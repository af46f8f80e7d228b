// `quorvel CONFIG --check` on the bundled example of each drop-file format:
// what a sysop sees when checking a setup.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Runs the built door as a child process and compares its exit code and its output with exact
// text. The table pairs each bundled example configuration with the settings that --check should
// print, and one test walks it row by row. The other tests write their own small setups in
// temporary folders and look at the error side: what is reported, in which order, and how often.
// Three of the four tests capture the output through RunProgramWithInput, while the last forks
// onto a pseudo-terminal because it needs standard error to be a terminal.
struct CheckCase {
  const char* config;
  const char* fields;  // the printed lines, joined with "|"
};

const CheckCase kCases[] = {
    {"gap",
     "UserName=Ada Lovelace|FirstName=Ada|Location=London, "
     "UK|PhoneNumber=555-0101|AnsiGraphics=true|SecurityLevel=80|BaudRate=38400|MinutesAllowed=90|"
     "BbsName=The Example BBS|SysopName=Example "
     "Sysop|LockedBaud=0|DropPath=examples\\drop\\gap\\|UserAlias=ada|ErrorCorrected=true|"
     "NodeNumber=1|ComIrq=0|ComPort=1|"},
    {"pcb",
     "UserName=BARBARA LISKOV|FirstName=BARBARA|Location=Cambridge, "
     "MA|PhoneNumber=617-555-0142|AnsiGraphics=true|SecurityLevel=40|BaudRate=9600|MinutesAllowed="
     "75|BbsName=The Example BBS|SysopName=Example "
     "Sysop|LockedBaud=0|DropPath=examples\\drop\\pcb\\|UserAlias=BARBARA "
     "LISKOV|ErrorCorrected=true|NodeNumber=1|ComIrq=0|ComPort=1|"},
    {"sf",
     "UserName=Linus "
     "Torvalds|FirstName=Linus|Location=|PhoneNumber=|AnsiGraphics=true|SecurityLevel=60|BaudRate="
     "19200|MinutesAllowed=75|BbsName=The Example BBS|SysopName=Example "
     "Sysop|LockedBaud=0|DropPath=examples\\drop\\sf\\|UserAlias=Linus "
     "Torvalds|ErrorCorrected=true|NodeNumber=3|ComIrq=0|ComPort=1|"},
    {"rbbs",
     "UserName=GRACE HOPPER|FirstName=GRACE|Location=Arlington, "
     "VA|PhoneNumber=|AnsiGraphics=true|SecurityLevel=50|BaudRate=2400|MinutesAllowed=45|BbsName="
     "The Example BBS|SysopName=Example "
     "Sysop|LockedBaud=0|DropPath=examples\\drop\\rbbs\\|UserAlias=GRACE "
     "HOPPER|ErrorCorrected=false|NodeNumber=1|ComIrq=0|ComPort=2|"},
    {"wc",
     "UserName=Alan Turing|FirstName=Alan|Location=Manchester, "
     "UK|PhoneNumber=555-0199|AnsiGraphics=true|SecurityLevel=70|BaudRate=9600|MinutesAllowed=60|"
     "BbsName=The Example BBS|SysopName=Example "
     "Sysop|LockedBaud=0|DropPath=examples\\drop\\wc\\|UserAlias=Alan "
     "Turing|ErrorCorrected=true|NodeNumber=2|ComIrq=0|ComPort=1|"},
    {"tribbs",
     "UserName=Margaret "
     "Hamilton|FirstName=Margaret|Location=|PhoneNumber=|AnsiGraphics=true|SecurityLevel=90|"
     "BaudRate=57600|MinutesAllowed=80|BbsName=The Example BBS|SysopName=Example "
     "Sysop|LockedBaud=0|DropPath=examples\\drop\\tribbs\\|UserAlias=maggie|ErrorCorrected=true|"
     "NodeNumber=4|ComIrq=0|ComPort=2|"},
    {"wwiv",
     "UserName=Dennis "
     "Ritchie|FirstName=Dennis|Location=|PhoneNumber=|AnsiGraphics=true|SecurityLevel=100|BaudRate="
     "38400|MinutesAllowed=90|BbsName=The Example BBS|SysopName=Example "
     "Sysop|LockedBaud=0|DropPath=examples\\drop\\wwiv\\|UserAlias=dmr|ErrorCorrected=false|"
     "NodeNumber=1|ComIrq=0|ComPort=1|"},
    {"door32",
     "UserName=Katherine "
     "Johnson|FirstName=Katherine|Location=|PhoneNumber=|AnsiGraphics=true|SecurityLevel=60|"
     "BaudRate=38400|MinutesAllowed=120|BbsName=The Example BBS|SysopName=Example "
     "Sysop|LockedBaud=0|DropPath=examples\\drop\\door32\\|UserAlias=katherine|ErrorCorrected="
     "false|NodeNumber=1|ComIrq=0|ComPort=1|"},
};

// Each format gets a process of its own, and the checks are EXPECTs labelled with the
// configuration's name, so one wrong format does not hide the results of the rest.
TEST(DropFileCheckE2E, EveryFormatThroughTheBuiltDoor) {
  for (const CheckCase& c : kCases) {
    // The program starts in SOURCE_DIR because the configuration is named by a relative path,
    // examples/gap.cfg for the first row.
    testing_support::ProgramResult result = testing_support::RunProgramWithInput(
        {QUORVEL_BINARY, std::string("examples/") + c.config + ".cfg", "--check", "--com=stdio"},
        SOURCE_DIR, "");
    std::string joined = result.out;
    // Each newline, the last one too, becomes a bar: "ComIrq=0\nComPort=1\n" turns into
    // "ComIrq=0|ComPort=1|". That is why every table row must end in a bar.
    for (char& ch : joined) {
      if (ch == '\n') ch = '|';
    }
    EXPECT_EQ(result.exit_code, 0) << c.config;
    // These three lines hold absolute paths that depend on where the source tree lies, so they are
    // built here and cannot stand in the table.
    const std::string files = std::string("DisclaimerFile=") + SOURCE_DIR +
                              "/examples/DISCLAIM.TXT|DisagreeFile=" + SOURCE_DIR +
                              "/examples/DISAGREE.TXT|LogFile=" + SOURCE_DIR + "/QUORVEL.LOG|";
    // The comparison is exact, so a new, renamed or reordered line in the --check output fails
    // every row until the table or the string above follows.
    EXPECT_EQ(joined, c.fields + files) << c.config;
    EXPECT_EQ(result.err, "") << c.config;
  }
}

// A missing drop file, reported with the host path tried, hides nothing
// else: the files of lines 6 and 7 are checked all the same.
TEST(DropFileCheckE2E, AMissingDropFileIsReportedWithTheHostPathTried) {
  testing_support::TempDir dir;
  dir.Write("door.cfg",
            "gap\nC:\\Nowhere\\node1\nBBS\nSysop\n0\n");  // LF ends, as an editor writes
  testing_support::ProgramResult result =
      testing_support::RunProgramWithInput({QUORVEL_BINARY, "door.cfg", "--check"}, dir.path(), "");
  EXPECT_EQ(result.exit_code, 1);
  // The settings are still printed when the check fails, with empty values for the two unnamed
  // files and the log placed in the working folder.
  EXPECT_EQ(result.out, "DisclaimerFile=\nDisagreeFile=\nLogFile=" + dir.path() + "/QUORVEL.LOG\n");
  EXPECT_EQ(result.err,
            "\u25A0 ERROR: /Nowhere/node1/door.sys not found!\n"
            "\u25A0 ERROR: The configuration names no disclaimer file (line 6)!\n"
            "\u25A0 ERROR: The configuration names no disagree file (line 7)!\n");
}

// A configuration that is not there is the one mistake reported: the lines
// it would have held are not missing lines of their own.
TEST(DropFileCheckE2E, AMissingConfigurationIsTheOneMistake) {
  testing_support::TempDir dir;
  testing_support::ProgramResult result = testing_support::RunProgramWithInput(
      {QUORVEL_BINARY, "nothing.cfg", "--check"}, dir.path(), "");
  EXPECT_EQ(result.exit_code, 1);
  // Equality, not a search, is what proves that no second message follows.
  EXPECT_EQ(result.err, "\u25A0 ERROR: Unable to open file 'nothing.cfg'!\n");
}

// The two bells of a start-up message ring on a terminal only: a file or
// the system journal gets the plain line.
TEST(DropFileCheckE2E, TheBellsRingOnATerminalOnly) {
  testing_support::TempDir dir;
  int master = -1;
  winsize size{25, 80, 0, 0};
  // forkpty makes the pty the child's standard input, output and error, so the program finds a
  // terminal there. The runs above expect the same kind of message without bells.
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    // The child leaves through _exit on failure, so it never runs the test program's exit handlers
    // or flushes its copied buffers.
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execl(QUORVEL_BINARY, QUORVEL_BINARY, "nothing.cfg", "--local=none",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string said;
  char buffer[512];
  // Reading goes on until the child's side is closed, which Linux reports as an error, not as end
  // of file. It comes before waitpid because a child blocked on a full pty would never exit.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(n));
  waitpid(pid, nullptr, 0);
  close(master);
  // rfind with position 0 matches only at the very start, so the bells must be the first bytes,
  // and whatever follows the message is left open.
  EXPECT_EQ(said.rfind("\a\a\u25A0 ERROR: Unable to open file 'nothing.cfg'!", 0), 0u) << said;
}

}  // namespace
