// Chat through the built door: the caller on a socket with a libvterm
// terminal, the sysop's keys on the door's pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e/pty_terminal.h"
#include "support/remote_door.h"
#include "support/temp_dir.h"
#include "support/vterm_reference.h"

namespace {

using testing_support::PtyTerminal;
using testing_support::TempDir;

// The caller's side: a socket and the terminal it feeds.
class Caller {
 public:
  explicit Caller(int fd) : fd_(fd) {}
  ~Caller() { close(fd_); }
  void Pump() {
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, 10) > 0) {
      char buffer[4096];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      terminal_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
  std::string Row(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
      char32_t glyph = terminal_.Cell(column, row).glyph;
      text += glyph < 0x80 ? static_cast<char>(glyph) : '#';
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int fd_;
  testing_support::VtermReference terminal_{25, 80};
};

// Starts the door on the sysop's pty with its caller on a socket (as
// descriptor 7, which a shell sets up); returns the caller's end.
int StartDoor(PtyTerminal& sysop, const TempDir& dir) {
  dir.Write("door.cfg", "GAP\r\n.\r\nBBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
  dir.Write("DOOR.SYS", testing_support::kRemoteDoorSys);
  dir.Write("DISCLAIM.TXT", "Please read the rules.\r\n");
  int pair[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  fcntl(pair[0], F_SETFD, FD_CLOEXEC);
  sysop.Start({"/bin/sh", "-c",
               "exec " + std::string(QUORVEL_BINARY) + " door.cfg --com=fd:7 7<&" +
                   std::to_string(pair[1])},
              dir.path());
  close(pair[1]);
  return pair[0];
}

TEST(ChatE2E, SysopAndCallerTalkAndGoBackToThePrompt) {
  TempDir dir;
  setenv("COMSPEC", "/bin/true", 1);
  PtyTerminal sysop;
  Caller caller(StartDoor(sysop, dir));

  auto both = [&](const std::function<bool()>& done) {
    return sysop.WaitUntil([&] {
      caller.Pump();
      return done();
    });
  };
  ASSERT_TRUE(both([&] { return caller.Row(1) == "Please read the rules."; }));
  sysop.Send("\x1B[21~");  // F10
  ASSERT_TRUE(both([&] { return caller.Row(11).find("[ Chat Mode ]") == 32; })) << caller.Row(11);
  ASSERT_TRUE(
      sysop.WaitUntil([&] { return sysop.Row(11).find("[ Chat Mode ]") != std::string::npos; }));
  sysop.Send("Hello there");
  ASSERT_TRUE(both([&] { return caller.Row(1) == "Hello there"; }));
  caller.Type("Hi sysop");
  ASSERT_TRUE(both([&] { return sysop.Row(12) == "Hi sysop" && caller.Row(12) == "Hi sysop"; }))
      << sysop.Row(12);
  sysop.Send(
      "\x1B"
      "d");  // Alt-D inside chat: the shell, then chat again
  ASSERT_TRUE(both([&] { return caller.Row(12) == "Hi sysop" && caller.Row(1) == "Hello there"; }));
  sysop.Send("!");
  ASSERT_TRUE(both([&] { return caller.Row(1) == "Hello there!"; })) << caller.Row(1);
  sysop.Send("\x1B");
  sysop.WaitUntil([] { return false; }, 100);  // a lone ESC, not the start of a key
  ASSERT_TRUE(both([&] {
    return caller.Row(1) == "Please read the rules." && caller.Row(11).empty();
  })) << caller.Row(1);
  EXPECT_TRUE(sysop.WaitUntil([&] { return sysop.Row(1) == "Please read the rules."; }));
  caller.Type("YES\r");
  EXPECT_EQ(sysop.WaitExit(), 0);
}

TEST(ChatE2E, ACallerWhoHangsUpDuringChatEndsTheDoor) {
  TempDir dir;
  PtyTerminal sysop;
  const int caller_fd = StartDoor(sysop, dir);
  {
    Caller caller(caller_fd);
    ASSERT_TRUE(sysop.WaitUntil([&] {
      caller.Pump();
      return caller.Row(1) == "Please read the rules.";
    }));
    sysop.Send("\x1B[21~");  // F10
    ASSERT_TRUE(sysop.WaitUntil([&] {
      caller.Pump();
      return caller.Row(11).find("[ Chat Mode ]") == 32;
    }));
  }  // the caller hangs up
  EXPECT_EQ(sysop.WaitExit(), 0);
  EXPECT_NE(dir.Read("QUORVEL.LOG").find("Quorvel V1.0"), std::string::npos);
}

}  // namespace
