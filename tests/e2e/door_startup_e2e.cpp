// The built door started by hand in a terminal: start-up errors stay
// readable after it ends, and a local logon asks for the name.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "e2e/pty_terminal.h"
#include "support/remote_door.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::PtyTerminal;
using testing_support::TempDir;

// Runs the built programs as separate processes and judges them by exit code and by what they
// print. Tests of the screen start the door on a PtyTerminal and read the emulated screen, while
// the others use RunProgramWithInput, which hands back standard output and standard error apart.
// Most checks are tables of cases walked by a loop, with the case named in the failure message.
// The programs run in a TempDir, so relative names such as door.cfg or QUORVEL.LOG are looked up
// there; only the full-disk test starts them through the shell where the test itself runs.
struct StartupErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;  // UTF-8, as the sysop reads it
};

// Every start-up error stays readable and ends with 1, so the board can tell.
TEST(DoorStartupE2E, StartupErrorsStayReadableAndEndWithOne) {
  TempDir dir;
  dir.Write("bad5.cfg", "GAP\r\nC:\\BBS\r\nBBS\r\nSysop\r\nnot-a-rate\r\n");
  // The type is written in mixed case on purpose: the message is expected to show it in capitals,
  // as 'MAXIMUS'.
  dir.Write("badtype.cfg", "Maximus\r\nC:\\BBS\r\nBBS\r\nSysop\r\n0\r\n");
  // These five lines are good, so the argument 16 alone has to cause the error. The drop path "."
  // leads to the DOOR.SYS written next.
  dir.Write("irq.cfg", "GAP\r\n.\r\nBBS\r\nSysop\r\n0\r\n");
  dir.Write("DOOR.SYS", "COM1:\r\n2400\r\n");
  const StartupErrorCase cases[] = {
      {"no parameter", {}, "■ ERROR: Config file name not specified on command line!"},
      {"missing file", {"missing.cfg"}, "■ ERROR: Unable to open file 'missing.cfg'!"},
      {"bad line 5", {"bad5.cfg"}, "■ Error in configuration file 'bad5.cfg'!"},
      {"bad type", {"badtype.cfg"}, "■ Error in configuration--invalid BBS type 'MAXIMUS'!"},
      {"bad irq", {"irq.cfg", "16"}, "■ ERROR: Invalid Nonstandard IRQ!"},
  };
  for (const StartupErrorCase& c : cases) {
    PtyTerminal terminal;
    std::vector<std::string> argv = {QUORVEL_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    terminal.Start(argv, dir.path());
    // The screen is read only after the program has ended, so a message that was wiped on the way
    // out would fail the next check. EXPECT rather than ASSERT lets the remaining cases run.
    EXPECT_EQ(terminal.WaitExit(), 1) << c.name;
    EXPECT_NE(terminal.ScreenText().find(c.message), std::string::npos) << c.name << "\n"
                                                                        << terminal.ScreenText();
  }
}

// The programs answer as Unix commands do: help and version on standard
// output with 0, a bare start and a bad option value with what to do next
// and 1.
TEST(DoorStartupE2E, HelpVersionAndBadOptions) {
  struct Case {
    std::vector<std::string> argv;
    int exit_code;
    // The two texts are matched differently. out_starts is the beginning of standard output, and
    // when empty it demands that nothing at all was printed there. err_has may stand anywhere in
    // standard error, and when empty it matches whatever is there, so the help and version rows do
    // not check standard error.
    std::string out_starts, err_has;
  };
  // Options may be shortened as long as one name fits: --vers is taken as --version and --nod as
  // --node. --lo fits both --local and --log, so it has to be refused as ambiguous. After a lone
  // -- even --help is a file name.
  const Case cases[] = {
      {{QUORVEL_BINARY, "--help"}, 0, "Usage: quorvel CONFIG [/L | IRQ] [--OPTION ...]\n", ""},
      {{QUORVEL_BINARY, "-h"}, 0, "Usage: quorvel CONFIG", ""},
      {{QUORVEL_BINARY, "--version"},
       0,
       "quorvel 1.0.0\nCopyright (C) 2026 The Quorvel developers\n",
       ""},
      {{QUORVEL_BINARY, "--vers"}, 0, "quorvel 1.0.0\n", ""},
      {{QUORVEL_BINARY},
       1,
       "",
       "\u25A0 ERROR: Config file name not specified on command line!\nUsage: quorvel CONFIG "
       "[/L | IRQ] [--OPTION ...]; 'quorvel --help' tells more.\n"},
      {{QUORVEL_BINARY, "door.cfg", "--com=foo"},
       1,
       "",
       "\u25A0 ERROR: Option --com takes stdio, fd:N, tcp:HOST:PORT, listen:PORT (1 to 65535) or "
       "tty:PATH, not 'foo'!"},
      {{QUORVEL_BINARY, "door.cfg", "--com=listen:0"}, 1, "", "Option --com takes"},
      {{QUORVEL_BINARY, "door.cfg", "--local=tv"}, 1, "", "Option --local takes tty or none"},
      {{QUORVEL_BINARY, "door.cfg", "--node=x"}, 1, "", "Option --node takes a node number"},
      // The value as the next word, abbreviations, and the end of the options.
      {{QUORVEL_BINARY, "door.cfg", "--nod", "x"}, 1, "", "Option --node takes a node number"},
      {{QUORVEL_BINARY, "door.cfg", "--lo=x"},
       1,
       "",
       "\u25A0 ERROR: Option '--lo=x' is ambiguous!"},
      {{QUORVEL_BINARY, "door.cfg", "--log"}, 1, "", "\u25A0 ERROR: Option --log takes a value!"},
      {{QUORVEL_BINARY, "door.cfg", "--telnet=yes"},
       1,
       "",
       "\u25A0 ERROR: Option --telnet takes no value!"},
      {{QUORVEL_BINARY, "door.cfg", "--colour"},
       1,
       "",
       "\u25A0 ERROR: Unknown option '--colour'!\nTry 'quorvel --help' for more information.\n"},
      {{QUORVEL_BINARY, "door.cfg", "-x"}, 1, "", "\u25A0 ERROR: Unknown option '-x'!"},
      {{QUORVEL_BINARY, "--", "--help"}, 1, "", "\u25A0 ERROR: Unable to open file '--help'!"},
      // A journal that is the log would put CSV rows into QUORVEL.LOG.
      {{QUORVEL_BINARY, "door.cfg", "--journal=QUORVEL.LOG"},
       1,
       "",
       "\u25A0 ERROR: The journal 'QUORVEL.LOG' is the answer log itself!"},
      {{QUORVEL_BINARY, "door.cfg", "--log=answers.log", "--journal=./answers.log"},
       1,
       "",
       "is the answer log itself!"},
      {{RODAZ_BINARY, "--help"}, 0, "Usage: rodaz\n", ""},
      {{RODAZ_BINARY, "--version"},
       0,
       "rodaz 1.0.0\nCopyright (C) 2026 The Quorvel developers\n",
       ""},
      {{RODAZ_BINARY}, 1, "", "rodaz: the wizard needs a terminal"},
  };
  // No door.cfg is ever written here, so the rows that name it also require the option error to be
  // reported although the configuration could not be opened.
  TempDir dir;
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& word : c.argv) name += word + " ";
    SCOPED_TRACE(name);
    const testing_support::ProgramResult result =
        testing_support::RunProgramWithInput(c.argv, dir.path(), "");
    EXPECT_EQ(result.exit_code, c.exit_code);
    // Output shorter than the expected beginning fails here as well: substr then returns just what
    // there is, and the comparison differs.
    EXPECT_EQ(result.out.substr(0, c.out_starts.size()), c.out_starts);
    // An empty beginning equals the empty substr of whatever was printed, so without this check
    // stray output beside an error would pass.
    if (c.out_starts.empty()) {
      EXPECT_EQ(result.out, "");
    }
    EXPECT_NE(result.err.find(c.err_has), std::string::npos) << result.err;
  }
}

// --help and --version say so when their text cannot be written.
TEST(DoorStartupE2E, HelpAndVersionOnAFullDiskFail) {
  for (const char* command : {QUORVEL_BINARY " --help", QUORVEL_BINARY " --version",
                              RODAZ_BINARY " --help", RODAZ_BINARY " --version"}) {
    // Writes to /dev/full fail with "no space left". Text this short can sit in a buffer until it
    // is flushed, so the exit code is right only if the program also notices a failure that late.
    const int status = std::system((std::string(command) + " >/dev/full").c_str());
    // system() returns a wait status, not an exit code, so it has to be taken apart before it is
    // compared with 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command;
  }
}

TEST(DoorStartupE2E, LocalLogonRepeatsThePromptUntilANameIsTyped) {
  TempDir dir;
  dir.Write("DISCLAIM.TXT", "The rules.\r\n");  // where the example looks for it
  PtyTerminal terminal;
  terminal.Start({QUORVEL_BINARY, std::string(EXAMPLES_DIR) + "/quorvel.cfg", "/L"}, dir.path());
  ASSERT_TRUE(terminal.WaitForText("■ Please enter your name:")) << terminal.ScreenText();
  EXPECT_EQ(terminal.Row(1), "■ Local Logon");
  terminal.Send("\r");
  // The first prompt is still on the screen, so waiting for the text anywhere would succeed at
  // once. Only its appearance on row 3 proves that the empty answer made the door ask again.
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.Row(3) == "■ Please enter your name:"; }))
      << terminal.ScreenText();
  terminal.Send("Jane Caller\r");
  // find counts from 0, so 1 means that the name starts in the second column of row 24. Waiting
  // for it also makes sure that the logon is over before the screen is searched for leftovers of
  // the prompt.
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.Row(24).find("Jane Caller") == 1; }))
      << terminal.ScreenText();
  EXPECT_EQ(terminal.ScreenText().find("Please enter"),
            std::string::npos)  // the screen was cleared
      << terminal.ScreenText();
  terminal.Send("YES\r");
  EXPECT_EQ(terminal.WaitExit(), 0) << terminal.ScreenText();
}

TEST(DoorStartupE2E, CheckPrintsTheSessionWithoutTakingTheScreen) {
  TempDir dir;
  // Both texts have to exist, since --check ends with 1 when it cannot open one of them.
  dir.Write("DISCLAIM.TXT", "Rules.\r\n");
  dir.Write("DISAGREE.TXT", "Bye.\r\n");
  testing_support::ProgramResult result = testing_support::RunProgramWithInput(
      {QUORVEL_BINARY, std::string(EXAMPLES_DIR) + "/quorvel.cfg", "/l", "--check"}, dir.path(),
      "Zoë Caller\n");
  EXPECT_EQ(result.exit_code, 0);
  // The whole output is compared, so the order of the lines counts too. FirstName is the name up
  // to the first space, and the ë has to come through unchanged from input to output. The file
  // names come out as paths in the working folder.
  EXPECT_EQ(result.out,
            "UserName=Zoë Caller\nFirstName=Zoë\nLocation=\nPhoneNumber=\nAnsiGraphics=true\n"
            "SecurityLevel=0\nBaudRate=0\nMinutesAllowed=60\nBbsName=The Example BBS\n"
            "SysopName=Example Sysop\nLockedBaud=0\nDropPath=C:\\BBS\\NODE1\nUserAlias=\n"
            "ErrorCorrected=false\nNodeNumber=1\nComIrq=0\nComPort=0\n"
            "DisclaimerFile=" +
                dir.Path("DISCLAIM.TXT") + "\nDisagreeFile=" + dir.Path("DISAGREE.TXT") +
                "\nLogFile=" + dir.Path("QUORVEL.LOG") + "\n");
  // The prompt goes to standard error, which keeps standard output a plain list of names and
  // values that a script can read.
  EXPECT_NE(result.err.find("■ Please enter your name: "), std::string::npos) << result.err;
}

// --check finds every mistake before a caller does, all in one run: one
// message each, and exit 1; a note changes no exit code; a good setup
// exits 0.
TEST(DoorStartupE2E, CheckFindsEveryMistake) {
  struct Case {
    const char* name;
    // Called on a complete, good setup just before the program starts, so a case states only how
    // it differs from that setup.
    std::function<void(TempDir&)> spoil;
    std::vector<std::string> options;
    // Parts of the expected lines, one entry for each line on standard error: the number of
    // entries is compared as well.
    std::vector<std::string> messages;  // none for a good setup
    int exit_code;
  };
  // Makes a spoil function that overwrites the good drop file. The content is captured by value
  // because the returned function runs long after this call has ended.
  auto drop_file = [](std::string content) {
    return [content](TempDir& d) { d.Write("node1/DOOR.SYS", content); };
  };
  // What a drop file without usable content must lead to: no name, and minutes that count as 0. An
  // empty file, garbage, one huge line and a cut file all have to end in these same two messages.
  const std::vector<std::string> no_caller = {"The drop file 'node1/DOOR.SYS' names no caller!",
                                              "The caller has no minutes left (MinutesAllowed=0)!"};
  // In the Ctrl-Z case the file counts as ended at the byte 1A, so only COM1: is left of it. Its
  // literal is split after \x1A because a hex escape would otherwise swallow the digits of 38400.
  const Case cases[] = {
      {"a good setup", [](TempDir&) {}, {}, {}, 0},
      {"no disclaimer",
       [](TempDir& d) { std::filesystem::remove(d.Path("DISCLAIM.TXT")); },
       {},
       {"Unable to open the disclaimer file '"},
       1},
      {"an unreadable disagree file",
       [](TempDir& d) {
         // A folder under the file's name cannot be read as a file even by root, whom permission
         // bits would not stop. The file has to go first, as its name is taken.
         std::filesystem::remove(d.Path("DISAGREE.TXT"));
         std::filesystem::create_directory(d.Path("DISAGREE.TXT"));
       },
       {},
       {"Unable to open the disagree file '"},
       1},
      {"a log folder that is not there",
       [](TempDir&) {},
       {"--log=nowhere/answers.log"},
       {"Unable to append to the log '"},
       1},
      {"a journal that cannot be written",
       [](TempDir& d) { std::filesystem::create_directory(d.Path("journal.csv")); },
       {"--journal=journal.csv"},
       {"Unable to append to the journal 'journal.csv'!"},
       1},
      {"a descriptor that is not open",
       [](TempDir&) {},
       {"--com=fd:77"},
       {"Unable to open the caller's link 'fd:77': descriptor 77 is not open!"},
       1},
      {"a missing drop file and a missing disclaimer",
       [](TempDir& d) {
         // Two mistakes at once show that the check goes on after the first. A missing drop file
         // gives one message of its own, not the two about an empty caller.
         std::filesystem::remove(d.Path("node1/DOOR.SYS"));
         std::filesystem::remove(d.Path("DISCLAIM.TXT"));
       },
       {},
       {"node1/door.sys not found!", "Unable to open the disclaimer file '"},
       1},
      {"an empty drop file", drop_file(""), {}, no_caller, 1},
      {"a drop file of binary garbage",
       drop_file(std::string(4000, '\x01') + "\xFF\xFE"),
       {},
       no_caller,
       1},
      {"a drop file of one 100 MB line",
       drop_file(std::string(100'000'000, 'a')),
       {},
       no_caller,
       1},
      {"a drop file cut by an early Ctrl-Z",
       drop_file("COM1:\r\n\x1A"
                 "38400\r\n"),
       {},
       no_caller,
       1},
      {"an IRQ parameter that is no number",
       [](TempDir&) {},
       {"IRQ4"},
       {"NOTE: The second parameter 'IRQ4' is no number: the port's standard IRQ line is used."},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, since spoil deletes and replaces files that the next case needs.
    TempDir dir;
    dir.Write("door.cfg", "GAP\r\nnode1\r\nBBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    dir.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
    dir.Write("DISCLAIM.TXT", "Rules.\r\n");
    dir.Write("DISAGREE.TXT", "Bye.\r\n");
    c.spoil(dir);
    std::vector<std::string> argv = {QUORVEL_BINARY, "door.cfg", "--check", "--com=stdio"};
    // The case's options come last, so --com=fd:77 follows the --com=stdio given above and has to
    // win over it. IRQ4 still counts as the second parameter, after door.cfg, because options are
    // not counted.
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    // A guard only: the 100 MB line takes seconds on an emulated machine.
    const testing_support::ProgramResult result =
        testing_support::RunProgramWithInput(argv, dir.path(), "", 60000);
    EXPECT_EQ(result.exit_code, c.exit_code);
    for (const std::string& message : c.messages)
      EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    // Counting the line ends catches messages nobody expected: the good setup must print none, and
    // the case with two missing files exactly two.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'),
              static_cast<long>(c.messages.size()))
        << result.err;
  }
}

// A local logon checked with no keyboard to type the name: an error, and 1.
TEST(DoorStartupE2E, CheckOfALocalLogonWithoutAKeyboardFails) {
  TempDir dir;
  // The drop path is left empty and no drop file is written, as a local logon takes the name from
  // the keyboard.
  dir.Write("door.cfg", "GAP\r\n\r\nBBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
  // The input is empty, so the prompt for the name meets the end of the input at once. The door
  // has to give up there rather than ask again, as it does after an empty answer at a terminal.
  const testing_support::ProgramResult result = testing_support::RunProgramWithInput(
      {QUORVEL_BINARY, "door.cfg", "/L", "--check"}, dir.path(), "");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("ERROR: No local keyboard to read from!"), std::string::npos)
      << result.err;
}

}  // namespace
