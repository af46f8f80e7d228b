// The built door launched as a board launches it, with the caller on a
// socket, standard I/O or a pty, and the caller's terminal played by
// libvterm.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "e2e/terminal_settings.h"
#include "support/remote_door.h"
#include "support/temp_dir.h"
#include "support/vterm_reference.h"

namespace {

using testing_support::SameSettings;

using testing_support::NowMs;
using testing_support::ReadUntil;
using testing_support::RemoteDoor;
using testing_support::Send;
using testing_support::SocketCall;
using testing_support::TempDir;

class RemoteSessionE2E : public ::testing::Test {
 protected:
  RemoteSessionE2E() {
    dir_.Write("door.cfg",
               "GAP\r\nnode1\r\nE2E BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    dir_.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
    dir_.Write("DISCLAIM.TXT", "\x1B[1;33mRules\x1B[0m\r\nBe nice.\r\n");
    dir_.Write("DISAGREE.TXT", "Goodbye.\r\n");
    signal(SIGPIPE, SIG_IGN);
  }
  std::string Log() { return dir_.Read("QUORVEL.LOG"); }
  // A headless door with its caller on a socket, waiting at the answer
  // field.
  std::unique_ptr<SocketCall> StartAtPrompt() {
    auto call = std::make_unique<SocketCall>(
        std::vector<std::string>{"door.cfg", "--com=fd:5", "--local=none"}, dir_.path());
    ReadUntil(call->caller(), "\x1B[22;75H", 5000);
    return call;
  }
  TempDir dir_;
};

const std::string kGrey = "\x1B[0;37;40m";

TEST_F(RemoteSessionE2E, SocketCallerAgreesAndSeesTheDisclaimer) {
  SocketCall call({"door.cfg", "--com=fd:5", "--local=none"}, dir_.path(), 5);
  RemoteDoor& door = call.door();
  const std::string first = ReadUntil(call.caller(), "\x1B[22;75H", 5000);
  EXPECT_EQ(first, "\x1B[2J\x1B[H\x1B[1;33mRules\x1B[0m" + kGrey + "\r\n" + kGrey + "Be nice." +
                       kGrey + "\r\n" + kGrey + "\x1B[22;75H\x1B[0;37;44m   \x1B[22;75H");
  testing_support::VtermReference caller(25, 80);
  caller.Feed(first);
  EXPECT_EQ(caller.Cell(1, 1).glyph, U'R');
  EXPECT_EQ(caller.Cell(1, 1).attribute, 0x0E);
  EXPECT_EQ(caller.Cell(1, 2).glyph, U'B');
  Send(call.caller(), "YES\r");
  bool closed = false;
  const std::string rest = ReadUntil(call.caller(), "", 5000, &closed);
  EXPECT_NE(rest.find("Thank you for calling!"), std::string::npos);
  EXPECT_EQ(door.WaitExit(5000), 0);
  EXPECT_NE(Log().find("Jane Caller calling from Springfield has agreed to disclaimer terms.\r\n"),
            std::string::npos);
  call.HangUp();
}

TEST_F(RemoteSessionE2E, ARefusalHangsUpTheSocket) {
  SocketCall call({"door.cfg", "--com=fd:5", "--local=none"}, dir_.path(), 5);
  RemoteDoor& door = call.door();
  ReadUntil(call.caller(), "\x1B[22;75H", 5000);
  Send(call.caller(), "no!\r");
  ReadUntil(call.caller(), "Press any key...", 5000);
  Send(call.caller(), " ");
  bool closed = false;
  const std::string rest = ReadUntil(call.caller(), "", 5000, &closed);
  EXPECT_TRUE(closed);
  EXPECT_NE(rest.find("Thank you for calling!"), std::string::npos);  // said before the hang-up
  EXPECT_EQ(door.WaitExit(5000), 0);
  EXPECT_NE(Log().find("has entered no! and\r\ntherefore has not agreed"), std::string::npos);
  call.HangUp();
}

TEST_F(RemoteSessionE2E, ACallerWhoHangsUpAtThePromptEndsTheDoorAtOnce) {
  std::string long_file;
  for (int i = 0; i < 10; ++i) long_file += "line\r\n";
  dir_.Write("DISCLAIM.TXT", long_file);
  auto call = StartAtPrompt();
  RemoteDoor* door = &call->door();
  const long start = NowMs();
  call->HangUp();
  EXPECT_EQ(door->WaitExit(5000), 0);
  EXPECT_LT(NowMs() - start, 1000);
  EXPECT_EQ(Log(), "Quorvel V1.0 by the Quorvel developers, a disclaimer door for sysops\r\n");
}

TEST_F(RemoteSessionE2E, SignalsEndTheDoorWithTheLogClosed) {
  struct Case {
    int signal;
    int exit_code;
  } cases[] = {{SIGHUP, 0}, {SIGTERM, 0}, {SIGINT, 255}};
  for (const Case& c : cases) {
    std::remove(dir_.Path("QUORVEL.LOG").c_str());
    auto call = StartAtPrompt();
    RemoteDoor* door = &call->door();
    const long start = NowMs();
    door->Signal(c.signal);
    EXPECT_EQ(door->WaitExit(5000), c.exit_code) << c.signal;
    EXPECT_LT(NowMs() - start, 1000) << c.signal;
    EXPECT_EQ(Log(), "Quorvel V1.0 by the Quorvel developers, a disclaimer door for sysops\r\n")
        << c.signal;
    call->HangUp();
  }
}

TEST_F(RemoteSessionE2E, TelnetDoublesFFBothWays) {
  dir_.Write("DISCLAIM.TXT", "ff:\xFF.\r\n");
  SocketCall call({"door.cfg", "--com=fd:5", "--telnet", "--local=none"}, dir_.path(), 5);
  RemoteDoor& door = call.door();
  const std::string first = ReadUntil(call.caller(), "\x1B[22;75H", 5000);
  EXPECT_NE(first.find("ff:\xFF\xFF."), std::string::npos);
  // An IAC IAC from the caller is one 0xFF: the answer field takes it.
  Send(call.caller(), "\xFF\xFF\xFF\xFB\x18\r\nYES\r\n");
  const std::string rest = ReadUntil(call.caller(), "Thank you", 5000);
  EXPECT_NE(rest.find("\xFF\xFE\x18"), std::string::npos);  // WILL TTYPE refused
  EXPECT_NE(rest.find("\xFF\xFF"), std::string::npos);      // its echo, escaped
  EXPECT_EQ(door.WaitExit(5000), 0);
  call.HangUp();
}

TEST_F(RemoteSessionE2E, StandardIoCaller) {
  int to_door[2], from_door[2];
  ASSERT_EQ(pipe2(to_door, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(from_door, O_CLOEXEC), 0);
  RemoteDoor door({"door.cfg", "--com=stdio", "--local=none"}, dir_.path(),
                  {{0, to_door[0]}, {1, from_door[1]}});
  close(to_door[0]);
  close(from_door[1]);
  ReadUntil(from_door[0], "\x1B[22;75H", 5000);
  Send(to_door[1], "yes\r");
  bool closed = false;
  const std::string rest = ReadUntil(from_door[0], "", 5000, &closed);
  EXPECT_NE(rest.find("Thank you for calling!"), std::string::npos);
  EXPECT_EQ(door.WaitExit(5000), 0);
  close(to_door[1]);
  close(from_door[0]);
}

// A pty pair in raw mode, as a serial line's far end: the master side is
// the test's, the slave's name goes to --com=tty:.
struct RawPty {
  int master = -1, slave = -1;
  char name[64] = {};
  RawPty() {
    EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
  }
};

// A board that runs the door on the caller's pty and stops reading it the
// moment the door ends (WWIV's STDIO mode): the door's last bytes, the
// closing line and the colour reset, still reach the caller, also after a
// refusal, where the door hangs up before it ends.
TEST_F(RemoteSessionE2E, TheLastBytesReachAPtyWhoseReaderStopsAtTheEnd) {
  struct Case {
    const char* link;
    const char* answer;
  };
  for (const Case& c : {Case{"--com=stdio", "YES"}, Case{"--com=tty", "YES"},
                        Case{"--com=stdio", "NO!"}, Case{"--com=tty", "NO!"}}) {
    SCOPED_TRACE(std::string(c.link) + " " + c.answer);
    RawPty pty;
    const std::string com = std::string(c.link) == "--com=tty"
                                ? std::string("--com=tty:") + pty.name
                                : std::string(c.link);
    RemoteDoor door({"door.cfg", com, "--local=none"}, dir_.path(),
                    {{0, pty.slave}, {1, pty.slave}});
    close(pty.slave);
    std::string got = ReadUntil(pty.master, "\x1B[22;75H", 5000);
    Send(pty.master, std::string(c.answer) + "\r");
    if (std::string(c.answer) == "NO!") {
      got += ReadUntil(pty.master, "Press any key...", 5000);
      Send(pty.master, " ");
    }
    // The board's reader: a look every 20 ms, and none once the door is gone.
    while (testing_support::ProcessRunning(door.pid())) {
      pollfd p{pty.master, POLLIN, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t n = read(pty.master, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      }
      usleep(20000);
    }
    EXPECT_EQ(door.WaitExit(5000), 0);
    EXPECT_NE(got.find("Thank you for calling!"), std::string::npos)
        << got.substr(got.size() > 200 ? got.size() - 200 : 0);
    EXPECT_EQ(got.substr(got.size() - 10), "\x1B[0;37;40m")
        << got.substr(got.size() > 200 ? got.size() - 200 : 0);
    close(pty.master);
  }
}

TEST_F(RemoteSessionE2E, ATtyLinkOverAPtyCarriesAWholeSession) {
  RawPty pty;
  const int master = pty.master, slave = pty.slave;
  const char* name = pty.name;
  RemoteDoor door({"door.cfg", std::string("--com=tty:") + name, "--local=none"}, dir_.path(), {});
  // The slave stays open here until the door has it: a master with no slave
  // open anywhere reads as hung up.
  ReadUntil(master, "\x1B[22;75H", 5000);
  close(slave);
  Send(master, "YES\r");
  const std::string rest = ReadUntil(master, "Thank you for calling!", 5000);
  EXPECT_NE(rest.find("Thank you for calling!"), std::string::npos);
  EXPECT_EQ(door.WaitExit(5000), 0);
  close(master);
}

// A pty given as tty: has no modem lines: a refusal hangs up at once, with
// no modem command sent as text; and however the door ends, the device's
// settings are as the door found them, but for "hang up on close", which
// stays off so that the door's close never hangs up a caller by itself.
TEST_F(RemoteSessionE2E, ATtyLinkIsGivenBackAsItWasFound) {
  enum class End { kYes, kRefusal, kTerminated };
  for (End end : {End::kYes, End::kRefusal, End::kTerminated}) {
    SCOPED_TRACE(static_cast<int>(end));
    RawPty pty;
    const int master = pty.master, slave = pty.slave;
    const char* name = pty.name;
    termios before{};
    tcgetattr(slave, &before);
    before.c_cflag |= HUPCL;
    cfsetspeed(&before, B9600);
    tcsetattr(slave, TCSANOW, &before);
    tcgetattr(slave, &before);
    RemoteDoor door({"door.cfg", std::string("--com=tty:") + name, "--local=none"}, dir_.path(),
                    {});
    std::string seen = ReadUntil(master, "\x1B[22;75H", 5000);
    if (end == End::kYes) Send(master, "YES\r");
    if (end == End::kRefusal) {
      Send(master, "NO!\r");
      seen += ReadUntil(master, "Press any key...", 5000);
      Send(master, " ");
    }
    if (end == End::kTerminated) door.Signal(SIGTERM);
    seen += ReadUntil(master, "\x01never", 500);
    EXPECT_EQ(door.WaitExit(3000), 0);
    EXPECT_EQ(seen.find("ATH"), std::string::npos);
    EXPECT_EQ(seen.find("+++"), std::string::npos);
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_FALSE(after.c_cflag & HUPCL);
    after.c_cflag |= HUPCL;
    EXPECT_TRUE(SameSettings(before, after));
    close(slave);
    close(master);
  }
}

// Reads what arrives on fd for ms milliseconds, at most what a line of this
// rate carries in that time, as a caller's modem takes it.
std::string ReadAtLineRate(int fd, unsigned rate, int ms) {
  std::string got;
  const long start = testing_support::NowMs();
  for (long now = start; now - start < ms; now = testing_support::NowMs()) {
    // What the line has carried since the start, less what was read.
    const double credit = rate / 10.0 * static_cast<double>(now - start + 5) / 1000.0 -
                          static_cast<double>(got.size());
    char buffer[4096];
    const std::size_t room = std::min<std::size_t>(sizeof buffer, credit > 0 ? credit : 0);
    if (room > 0) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(fd, buffer, room);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      }
    }
    usleep(5000);
  }
  return got;
}

// On a serial line, or a pty read at the line's rate, the door keeps about
// 20 ms of line time on its way to the caller: after an XOFF at most that
// and 80 bytes arrive (its own queue, what the reader had not read yet, a
// FIFO load on its way, as on the kernel's serial driver), at a low rate
// and a high one alike; XON resumes.
TEST_F(RemoteSessionE2E, XoffOnATtyLineStopsOutputWithinItsQueue) {
  std::string lines;
  for (int i = 0; i < 4000; ++i)
    lines += "a line of the rules, number " + std::to_string(i) + "\r\n";
  dir_.Write("DISCLAIM.TXT", lines);
  for (unsigned rate : {2400u, 115200u}) {
    SCOPED_TRACE(rate);
    std::string door_sys = testing_support::kRemoteDoorSys;
    door_sys.replace(door_sys.find("38400"), 5, std::to_string(rate));
    dir_.Write("node1/DOOR.SYS", door_sys);
    RawPty pty;
    RemoteDoor door({"door.cfg", std::string("--com=tty:") + pty.name, "--local=none"}, dir_.path(),
                    {});
    close(pty.slave);
    ReadUntil(pty.master, "<N>onstop", 10000);
    Send(pty.master, "N");
    ReadAtLineRate(pty.master, rate, 500);  // the door and the line in step
    Send(pty.master, "\x13");
    const std::string after = ReadAtLineRate(pty.master, rate, 500);
    const std::size_t bound = rate / 10 / 50 + 80;  // 20 ms of line time and 80 bytes
    EXPECT_LE(after.size(), bound);
    EXPECT_EQ(ReadAtLineRate(pty.master, rate, 300), "");  // and nothing more comes
    Send(pty.master, "\x11");
    EXPECT_FALSE(ReadAtLineRate(pty.master, rate, 500).empty());  // XON: on it goes
    door.Signal(SIGTERM);
    EXPECT_EQ(door.WaitExit(5000), 0);
    close(pty.master);
  }
}

TEST_F(RemoteSessionE2E, ALinkThatCannotBeMadeIsAStartupError) {
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  RemoteDoor door({"door.cfg", "--com=tty:/nonexistent/tty", "--local=none"}, dir_.path(),
                  {{2, err[1]}});
  close(err[1]);
  EXPECT_EQ(door.WaitExit(5000), 1);
  const std::string said = ReadUntil(err[0], "", 1000);
  EXPECT_NE(
      said.find("\xE2\x96\xA0 ERROR: Unable to open the caller's link 'tty:/nonexistent/tty'"),
      std::string::npos)
      << said;
  close(err[0]);
}

}  // namespace
