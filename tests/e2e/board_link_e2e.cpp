// The door on descriptors and terminals it does not own, as real boards hand
// them over: the caller on standard I/O or on the board's socket while the
// sysop is at a terminal, and the caller on the door's own controlling pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "e2e/pty_terminal.h"
#include "e2e/terminal_settings.h"
#include "support/emulator_limits.h"
#include "support/remote_door.h"
#include "support/temp_dir.h"

namespace {

using testing_support::SameSettings;

using testing_support::PtyTerminal;
using testing_support::ReadUntil;
using testing_support::Send;
using testing_support::TempDir;

const char* const kAltD =
    "\x1B"
    "d";
const char* const kF9 = "\x1B[20~";

class BoardLinkE2E : public ::testing::Test {
 protected:
  BoardLinkE2E() {
    dir_.Write("DISCLAIM.TXT", "The rules of the board.\r\n");
    dir_.Write("DISAGREE.TXT", "Goodbye.\r\n");
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, caller_), 0);
  }
  ~BoardLinkE2E() override {
    close(caller_[0]);
    close(caller_[1]);
    setenv("COMSPEC", "/bin/true", 1);
  }
  void UseDoorSys() {
    dir_.Write("door.cfg", "GAP\r\n" + dir_.path() +
                               "\r\nE2E BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    dir_.Write("DOOR.SYS", testing_support::kRemoteDoorSys);
  }
  // A DOOR32.SYS of a telnet caller (comm type 2) on this handle.
  void UseDoor32(int handle) {
    dir_.Write("door.cfg", "DOOR32\r\n" + dir_.path() +
                               "\r\nE2E BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    dir_.Write("DOOR32.SYS", "2\r\n" + std::to_string(handle) +
                                 "\r\n38400\r\nE2E BBS\r\n7\r\nJane Caller\r\njane\r\n100\r\n60\r\n"
                                 "1\r\n1\r\n");
  }
  std::string Log() { return dir_.Read("QUORVEL.LOG"); }

  TempDir dir_;
  int caller_[2] = {-1, -1};  // the caller's end, the door's end
};

// Alt-D with the caller on the door's standard I/O: the shell gets the sysop's
// terminal and nothing of the caller's, and the caller is told at once.
TEST_F(BoardLinkE2E, TheShellIsTheSysopsWhileTheCallerIsOnStandardIo) {
  UseDoorSys();
  setenv("COMSPEC", "/bin/sh", 1);
  setenv("PS1", "shell> ", 1);
  PtyTerminal sysop;
  sysop.Start({QUORVEL_BINARY, "door.cfg", "--com=stdio"}, dir_.path(),
              {{0, caller_[1]}, {1, caller_[1]}});
  ASSERT_NE(ReadUntil(caller_[0], "The rules of the board.", 5000).find("The rules"),
            std::string::npos);
  ASSERT_TRUE(sysop.WaitForText("Jane Caller")) << sysop.ScreenText();
  sysop.Send(kAltD);
  ASSERT_TRUE(sysop.WaitForText("Type EXIT to return to the door.....")) << sysop.ScreenText();
  ASSERT_TRUE(sysop.WaitForText("shell>")) << sysop.ScreenText();  // the shell asks
  // The caller hears of it while the shell runs, and types at it in vain.
  EXPECT_NE(ReadUntil(caller_[0], "dropped to DOS", 5000).find("Your sysop has dropped to DOS"),
            std::string::npos);
  Send(caller_[0], "touch caller-was-here\r\n");
  sysop.Send("echo sysop-$((6*7)); ls -l /proc/$$/fd | grep -c socket\r");
  ASSERT_TRUE(sysop.WaitForText("sysop-42")) << sysop.ScreenText();
  EXPECT_TRUE(sysop.WaitUntil([&] {
    return sysop.ScreenText().find("\n0\n") != std::string::npos;
  })) << "the shell holds a socket:\n"
      << sysop.ScreenText();
  sysop.Send("exit\r");
  EXPECT_TRUE(sysop.WaitUntil([&] { return sysop.Row(24).find("Jane Caller") == 1; }));
  sysop.Send(kF9);
  EXPECT_EQ(sysop.WaitExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("caller-was-here")));
}

// The settings a new pty starts with, as the board's pty had them.
termios NewPtySettings() {
  int master = -1, slave = -1;
  termios mode{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) tcgetattr(master, &mode);
  close(master);
  close(slave);
  return mode;
}

// A board that runs the door on the caller's pty (WWIV's and Magicka's STDIO
// modes, ENiGMA's io: stdio), by standard I/O or by a DOOR32.SYS handle 0:
// the caller gets no byte of the sysop's screen and no sysop key, YES and
// Enter are accepted, and the pty is left as it was found however the door
// ends.
TEST_F(BoardLinkE2E, OnTheCallersOwnPtyTheDoorIsHeadlessAndGivesThePtyBack) {
  if (!testing_support::ProcStatShowsTheControllingTerminal())
    GTEST_SKIP() << "/proc/self/stat names no controlling terminal here (qemu-user)";
  struct Launch {
    const char* name;
    bool door32;
    const char* com;
  };
  enum class End { kYes, kRefusal, kTerminated };
  const termios fresh = NewPtySettings();
  for (const Launch& launch :
       {Launch{"stdio", false, "--com=stdio"}, Launch{"fd:0", false, "--com=fd:0"},
        Launch{"DOOR32 handle 0", true, nullptr}}) {
    for (End end : {End::kYes, End::kRefusal, End::kTerminated}) {
      SCOPED_TRACE(std::string(launch.name) + ", end " + std::to_string(static_cast<int>(end)));
      if (launch.door32) {
        UseDoor32(0);
      } else {
        UseDoorSys();
      }
      std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
      setenv("COMSPEC", "/bin/sh", 1);
      PtyTerminal caller;
      std::vector<std::string> args = {QUORVEL_BINARY, "door.cfg"};
      if (launch.com) args.push_back(launch.com);
      caller.Start(args, dir_.path());
      ASSERT_TRUE(caller.WaitForText("The rules of the board.")) << caller.ScreenText();
      caller.Send(kAltD);   // a caller's ESC d is no sysop key
      caller.Send("NO\r");  // a wrong answer, then the real one
      if (end == End::kYes) caller.Send("YES\r");
      if (end == End::kRefusal) {
        caller.Send("NO!\r");
        EXPECT_TRUE(caller.WaitForText("Goodbye.")) << caller.ScreenText();
        caller.Send(" ");
      }
      if (end == End::kTerminated) {
        // The answer field is asked again: the cursor goes to it a third time.
        EXPECT_TRUE(caller.WaitUntil([&] {
          const std::string& got = caller.Received();
          int places = 0;
          for (std::size_t at = got.find("\x1B[22;75H"); at != std::string::npos;
               at = got.find("\x1B[22;75H", at + 1))
            ++places;
          return places >= 3;
        }));
        caller.Signal(SIGTERM);
      }
      EXPECT_EQ(caller.WaitExit(), 0) << caller.ScreenText();
      EXPECT_EQ(caller.Received().find("\x1B[?1049h"), std::string::npos);  // no sysop screen
      EXPECT_EQ(caller.ScreenText().find("Type EXIT"), std::string::npos) << caller.ScreenText();
      EXPECT_EQ(caller.ScreenText().find("For Help"), std::string::npos) << caller.ScreenText();
      if (end == End::kYes) {
        EXPECT_NE(Log().find("has agreed to disclaimer terms."), std::string::npos) << Log();
      }
      termios after{};
      ASSERT_EQ(tcgetattr(caller.master(), &after), 0);
      EXPECT_TRUE(SameSettings(after, fresh));
    }
  }
}

// A start-up error with the caller on the door's own pty (a drop file that is
// gone) goes unsaid: the caller gets no byte of the sysop's message, and
// the door ends with its code.
TEST_F(BoardLinkE2E, OnTheCallersOwnPtyAStartUpErrorIsNotShownToTheCaller) {
  UseDoorSys();
  std::filesystem::remove(dir_.Path("DOOR.SYS"));
  for (const char* com : {"--com=stdio", "--com=fd:0"}) {
    SCOPED_TRACE(com);
    PtyTerminal caller;
    caller.Start({QUORVEL_BINARY, "door.cfg", com}, dir_.path());
    EXPECT_EQ(caller.WaitExit(), 1);
    EXPECT_EQ(caller.Received(), "");
  }
}

// The board's socket keeps its flags, whatever the caller answers.
TEST_F(BoardLinkE2E, TheBoardsSocketKeepsItsFlags) {
  UseDoorSys();
  const int flags = fcntl(caller_[1], F_GETFL);
  for (const char* answer : {"YES\r", "NO!\r"}) {
    SCOPED_TRACE(answer);
    testing_support::RemoteDoor door({"door.cfg", "--com=fd:3", "--local=none"}, dir_.path(),
                                     {{3, caller_[1]}});
    ReadUntil(caller_[0], "The rules of the board.", 5000);
    Send(caller_[0], answer);
    const bool refused = std::string(answer) == "NO!\r";
    if (refused) {
      ReadUntil(caller_[0], "Goodbye.", 5000);
      Send(caller_[0], " ");
    }
    EXPECT_EQ(door.WaitExit(5000), 0);
    EXPECT_EQ(fcntl(caller_[1], F_GETFL), flags);
  }
}

// A DOOR32.SYS of a remote caller whose line 2 holds no descriptor: the door
// says so and ends as a start-up error, instead of waiting on a guess.
TEST_F(BoardLinkE2E, ADoor32HandleThatIsNoneIsAStartupError) {
  UseDoor32(-1);
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  testing_support::RemoteDoor door({"door.cfg", "--local=none"}, dir_.path(), {{2, err[1]}});
  close(err[1]);
  EXPECT_EQ(door.WaitExit(5000), 1);
  EXPECT_NE(ReadUntil(err[0], "", 1000).find("DOOR32.SYS line 2 holds no usable handle: -1!"),
            std::string::npos);
  close(err[0]);
}

// Enter as terminals send it, on each kind of link: the pager waits for each
// page, and a wrong answer, then YES, is accepted and logged.
TEST_F(BoardLinkE2E, EnterInEveryFormOnEveryLink) {
  UseDoorSys();
  std::string rules;
  for (int i = 1; i <= 60; ++i) rules += "Rule " + std::to_string(i) + "\r\n";
  dir_.Write("DISCLAIM.TXT", rules);
  struct Link {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::pair<int, int>> fds;
  };
  const Link links[] = {
      {"socket", {"--com=fd:3"}, {{3, caller_[1]}}},
      {"telnet socket", {"--com=fd:3", "--telnet"}, {{3, caller_[1]}}},
      {"standard I/O", {"--com=stdio"}, {{0, caller_[1]}, {1, caller_[1]}}},
  };
  for (const Link& link : links) {
    for (const auto& [enter_name, enter] : {std::pair<const char*, std::string>{"CR", "\r"},
                                            {"CR NUL", std::string("\r\0", 2)},
                                            {"CR LF", "\r\n"}}) {
      SCOPED_TRACE(std::string(link.name) + ", " + enter_name);
      std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
      std::vector<std::string> args = {"door.cfg", "--local=none"};
      args.insert(args.end(), link.options.begin(), link.options.end());
      testing_support::RemoteDoor door(args, dir_.path(), link.fds);
      ReadUntil(caller_[0], "<N>onstop", 5000);
      Send(caller_[0], enter);  // the next page, and only that: the pager asks again
      EXPECT_NE(ReadUntil(caller_[0], "<N>onstop", 5000).find("<N>onstop"), std::string::npos);
      EXPECT_EQ(ReadUntil(caller_[0], "Rule 49", 300).find("Rule 49"), std::string::npos);
      Send(caller_[0], enter);
      ReadUntil(caller_[0], "\x1B[22;75H", 5000);
      Send(caller_[0], "NO" + enter);
      Send(caller_[0], "YES" + enter);
      EXPECT_EQ(door.WaitExit(5000), 0);
      EXPECT_NE(Log().find("has agreed to disclaimer terms."), std::string::npos) << Log();
      ReadUntil(caller_[0], "\x01never", 100);  // what is left of this run
    }
  }
}

}  // namespace
