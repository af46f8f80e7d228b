// The whole disclaimer session run by the sysop in a terminal: the built
// door on a pty, keys as an xterm sends them, the screen read by libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "e2e/pty_terminal.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::PtyTerminal;
using testing_support::TempDir;

// xterm's keys, as terminfo gives them for xterm-256color.
const char* const kF6 = "\x1B[17~";
const char* const kF9 = "\x1B[20~";
const char* const kHome = "\x1BOH";
const char* const kAltD =
    "\x1B"
    "d";

const std::string kBanner =
    "Quorvel V1.0 by the Quorvel developers, a disclaimer door for sysops\r\n";
const std::string kRule(71, '-');

class LocalSessionE2E : public ::testing::Test {
 protected:
  LocalSessionE2E() {
    dir_.Write("door.cfg", "GAP\r\n\r\nE2E BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    std::string disclaimer;
    for (int i = 1; i <= 50; ++i) disclaimer += "Rule " + std::to_string(i) + "\r\n";
    dir_.Write("DISCLAIM.TXT", disclaimer);
    dir_.Write("DISAGREE.TXT", "Sorry to see you go.\r\n");
    setenv("COMSPEC", "/bin/true", 1);
    terminal_.Start({QUORVEL_BINARY, "door.cfg", "/L"}, dir_.path());
    EXPECT_TRUE(terminal_.WaitForText("Please enter your name:"));
    terminal_.Send("Sam Sysop\r");
  }
  bool WaitForPrompt() { return terminal_.WaitForText("<S>top, <N>onstop, <ENTER> to continue"); }
  std::string Log() { return dir_.Read("QUORVEL.LOG"); }

  TempDir dir_;
  PtyTerminal terminal_;
};

TEST_F(LocalSessionE2E, PagingHotKeysAndAgreement) {
  ASSERT_TRUE(WaitForPrompt()) << terminal_.ScreenText();
  EXPECT_EQ(terminal_.Row(22), "Rule 24");  // the prompt stands below the 24th line
  for (int i = 0; i < 3; ++i) terminal_.Send(kF6);
  EXPECT_TRUE(terminal_.WaitUntil([&] {
    return terminal_.Row(25).find("Time Left : 45") != std::string::npos;
  })) << terminal_.Row(25);
  terminal_.Send(kHome);
  EXPECT_TRUE(
      terminal_.WaitUntil([&] { return terminal_.Row(24).find("[F6] Take 5 Minutes") == 1; }));
  terminal_.Send(kHome);
  EXPECT_TRUE(terminal_.WaitUntil([&] { return terminal_.Row(24).find("Sam Sysop") == 1; }));
  terminal_.Send(kAltD);  // the shell (here /bin/true) and back to the same prompt
  EXPECT_TRUE(terminal_.WaitUntil([&] {
    return terminal_.Row(23).find("<S>top") == 0 && terminal_.Row(1).find("Rule") == 0;
  })) << terminal_.ScreenText();
  terminal_.Send("\r");
  ASSERT_TRUE(terminal_.WaitUntil(
      [&] { return terminal_.ScreenText().find("Rule 47") != std::string::npos; }));
  terminal_.Send("\r");  // the second prompt, after line 48
  terminal_.Send("Yes\rYESS\r");
  EXPECT_EQ(terminal_.WaitExit(), 0) << terminal_.ScreenText();
  EXPECT_EQ(Log(), kBanner + kRule +
                       "\r\nSam Sysop calling from  has agreed to disclaimer terms.\r\n" + kRule +
                       "\r\n\r\n\r\n");
}

TEST_F(LocalSessionE2E, NonstopThenARefusal) {
  ASSERT_TRUE(WaitForPrompt());
  terminal_.Send("n");
  terminal_.Send("no!\r");
  ASSERT_TRUE(terminal_.WaitForText("Press any key...")) << terminal_.ScreenText();
  EXPECT_NE(terminal_.ScreenText().find("Sorry to see you go."), std::string::npos);
  terminal_.Send("x");
  EXPECT_EQ(terminal_.WaitExit(), 0);
  EXPECT_EQ(Log(), kBanner + kRule + "\r\nSam Sysop calling from  has entered no! and\r\n" +
                       "therefore has not agreed to disclaimer terms.\r\n" + kRule +
                       "\r\n\r\n\r\n");
}

// A local logon of Sam Sysop in the terminal, at the disclaimer; false when
// it does not get there.
bool StartAtTheDisclaimer(TempDir& dir, PtyTerminal& terminal) {
  dir.Write("door.cfg", "GAP\r\n\r\nE2E BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
  dir.Write("DISCLAIM.TXT", "The rules of the board.\r\n");
  terminal.Start({QUORVEL_BINARY, "door.cfg", "/L"}, dir.path());
  if (!terminal.WaitForText("Please enter your name:")) return false;
  terminal.Send("Sam Sysop\r");
  return terminal.WaitForText("The rules of the board.");
}

// The shell gets the terminal: its output shows, and exit brings the door's
// screen back at the same prompt.
TEST(LocalShellE2E, TheShellHasTheTerminalUntilExit) {
  TempDir dir;
  setenv("COMSPEC", "/bin/sh", 1);
  setenv("PS1", "shell> ", 1);
  PtyTerminal terminal;
  ASSERT_TRUE(StartAtTheDisclaimer(dir, terminal)) << terminal.ScreenText();
  terminal.Send(kAltD);
  ASSERT_TRUE(terminal.WaitForText("Type EXIT to return to the door....."))
      << terminal.ScreenText();
  // Keys typed before the shell has the terminal may be dropped with the
  // door's terminal modes: type once the shell asks.
  ASSERT_TRUE(terminal.WaitForText("shell>")) << terminal.ScreenText();
  terminal.Send("echo $((6*7))\r");
  EXPECT_TRUE(terminal.WaitForText("42")) << terminal.ScreenText();
  terminal.Send("exit\r");
  EXPECT_TRUE(terminal.WaitUntil([&] {
    return terminal.Row(1) == "The rules of the board." && terminal.Row(24).find("Sam Sysop") == 1;
  })) << terminal.ScreenText();
  terminal.Send("YES\r");
  EXPECT_EQ(terminal.WaitExit(), 0);
  setenv("COMSPEC", "/bin/true", 1);
}

// A board that sends SIGHUP or SIGTERM while the sysop is in the shell gets
// its node back at once: the shell's job is hung up, the door ends.
TEST(LocalShellE2E, ASignalEndsTheShellAndTheDoor) {
  for (int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    // A shell that started a job of its own and waits for it.
    dir.Write("shell.sh", "#!/bin/sh\nsleep 60 &\necho $! > job.pid\nwait\n");
    chmod(dir.Path("shell.sh").c_str(), 0755);
    setenv("COMSPEC", dir.Path("shell.sh").c_str(), 1);
    PtyTerminal terminal;
    ASSERT_TRUE(StartAtTheDisclaimer(dir, terminal)) << terminal.ScreenText();
    terminal.Send(kAltD);
    ASSERT_TRUE(terminal.WaitUntil([&] { return !dir.Read("job.pid").empty(); }));
    const pid_t job = std::stoi(dir.Read("job.pid"));
    const long signalled = testing_support::NowMs();
    terminal.Signal(signal_number);
    EXPECT_EQ(terminal.WaitExit(), 0);
    EXPECT_LT(testing_support::NowMs() - signalled, 3000);
    EXPECT_TRUE(terminal.WaitUntil([&] { return !testing_support::ProcessRunning(job); }))
        << "the shell's job outlived the door";
  }
  setenv("COMSPEC", "/bin/true", 1);
}

// The sysop's display on the terminals sysops have: 16 colors, 8 colours
// (the Linux console), none (vt100: reverse video keeps the status bar and
// the answer field in sight); and on 80x24, the most common size, the status
// bar's second row stays in view.
TEST(SysopDisplayE2E, TheStatusBarShowsOnEveryTerminal) {
  struct Case {
    const char* term;
    int rows;
  };
  for (const Case& c : {Case{"xterm-256color", 25}, Case{"linux", 25}, Case{"vt100", 25},
                        Case{"xterm-256color", 24}, Case{"linux", 24}}) {
    SCOPED_TRACE(std::string(c.term) + " with " + std::to_string(c.rows) + " rows");
    TempDir dir;
    dir.Write("door.cfg", "GAP\r\n\r\nE2E BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    dir.Write("DISCLAIM.TXT", "The rules.\r\n");
    PtyTerminal terminal(c.rows, 80);
    terminal.SetTerm(c.term);
    terminal.Start({QUORVEL_BINARY, "door.cfg", "/L"}, dir.path());
    ASSERT_TRUE(terminal.WaitForText("Please enter your name:")) << terminal.ScreenText();
    terminal.Send("Sam Sysop\r");
    const int second_row = c.rows;  // the status bar's second row, at the foot
    ASSERT_TRUE(terminal.WaitUntil([&] {
      return terminal.Row(second_row).find("[HOME] For Help") != std::string::npos;
    })) << terminal.ScreenText();
    EXPECT_NE(terminal.Row(second_row - 1).find("Sam Sysop"), std::string::npos);
    const PtyTerminal::Colors bar = terminal.CellColors(2, second_row - 1);
    if (std::string(c.term) == "vt100") {
      EXPECT_TRUE(bar.reverse);
    } else {
      EXPECT_EQ(bar.background, 7);  // black on light grey
      EXPECT_EQ(bar.foreground, 0);
    }
    terminal.Send("YES\r");
    EXPECT_EQ(terminal.WaitExit(), 0);
  }
}

TEST_F(LocalSessionE2E, StopAtThePromptThenQuitWithF9) {
  ASSERT_TRUE(WaitForPrompt());
  terminal_.Send("s");
  terminal_.Send(kF9);
  EXPECT_EQ(terminal_.WaitExit(), 0);
  EXPECT_NE(terminal_.ScreenText().find("<S>top, <N>onstop"),
            std::string::npos);  // the prompt stayed
  EXPECT_EQ(Log(), kBanner);
}

}  // namespace
