// The launch recipes of the sysop guide, each run the way the guide says.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/remote_door.h"
#include "support/temp_dir.h"

namespace {

using testing_support::NowMs;
using testing_support::ReadUntil;
using testing_support::RemoteDoor;
using testing_support::Send;
using testing_support::TempDir;

const std::string kField = "\x1B[22;75H\x1B[0;37;44m   \x1B[22;75H";

// A TCP socket bound to a free port of 127.0.0.1; its address in address.
int BoundLoopbackSocket(sockaddr_in* address) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  *address = sockaddr_in{};
  address->sin_family = AF_INET;
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(address), sizeof *address), 0);
  socklen_t length = sizeof *address;
  getsockname(fd, reinterpret_cast<sockaddr*>(address), &length);
  return fd;
}

class RecipesE2E : public ::testing::Test {
 protected:
  RecipesE2E() {
    signal(SIGPIPE, SIG_IGN);
    dir_.Write("DISCLAIM.TXT", "Rules.\r\n");
    dir_.Write("DISAGREE.TXT", "Bye.\r\n");
  }
  void Config(const std::string& type, const std::string& drop) {
    dir_.Write("door.cfg",
               type + "\r\n" + drop + "\r\nBBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
  }
  std::string Log() { return dir_.Read("QUORVEL.LOG"); }
  TempDir dir_;
};

// Synchronet with an inherited socket (the board speaks telnet itself):
//   quorvel /sbbs/xtrn/quorvel/door.cfg --com=fd:%H
TEST_F(RecipesE2E, SynchronetSocket) {
  Config("GAP", "node1");
  dir_.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  RemoteDoor door({"door.cfg", "--com=fd:9"}, dir_.path(), {{9, pair[1]}});
  close(pair[1]);
  ReadUntil(pair[0], kField, 5000);
  Send(pair[0], "YES\r");
  EXPECT_EQ(door.WaitExit(5000), 0);
  EXPECT_NE(Log().find("has agreed"), std::string::npos);
  close(pair[0]);
}

// Mystic, and Synchronet's standard I/O doors: quorvel door.cfg --com=stdio
TEST_F(RecipesE2E, MysticStandardIo) {
  Config("DOOR32", "node1");
  dir_.Write("node1/DOOR32.SYS",
             "2\r\n0\r\n38400\r\nMystic\r\n1\r\nJane Caller\r\njane\r\n20\r\n60\r\n1\r\n1\r\n");
  int in[2], out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  RemoteDoor door({"door.cfg", "--com=stdio"}, dir_.path(), {{0, in[0]}, {1, out[1]}});
  close(in[0]);
  close(out[1]);
  ReadUntil(out[0], kField, 5000);
  Send(in[1], "no!\r ");
  bool closed = false;
  ReadUntil(out[0], "", 5000, &closed);
  EXPECT_TRUE(closed);  // the hang-up closes standard output
  EXPECT_EQ(door.WaitExit(10000), 0);
  EXPECT_NE(Log().find("has entered no!"), std::string::npos);
  close(in[1]);
  close(out[0]);
}

// WWIV 5: the raw telnet socket as descriptor 6, standard input on
// /dev/null, drop files with LF ends and CHAIN.TXT's seconds with a
// fraction; no signal when the caller hangs up, the socket just ends.
//   quorvel door.cfg --com=fd:6 --telnet
TEST_F(RecipesE2E, Wwiv5RawTelnetSocket) {
  Config("WWIV", "node1");
  dir_.Write("node1/CHAIN.TXT",
             "1\njane\nJane Caller\n\n30\nF\n0\n12/22/26\n80\n25\n100\n0\n0\n1\n1\n15300.00\n"
             "C:\\WWIV\\GFILES\\\nC:\\WWIV\\DATA\\\nSYSOP.LOG\n38400\n1\n");
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  RemoteDoor door({"door.cfg", "--com=fd:6", "--telnet"}, dir_.path(), {{6, pair[1]}});
  close(pair[1]);
  const std::string first = ReadUntil(pair[0], kField, 5000);
  EXPECT_NE(first.find("Rules."), std::string::npos);
  const long hung_up = NowMs();
  close(pair[0]);
  EXPECT_EQ(door.WaitExit(5000), 0);
  EXPECT_LT(NowMs() - hung_up, 1000);
}

// ENiGMA½: the door connects back to the board's TCP port.
//   quorvel door.cfg --com=tcp:127.0.0.1:{srvPort}
TEST_F(RecipesE2E, EnigmaConnectsBack) {
  Config("DOOR32", "node1");
  dir_.Write("node1/DOOR32.SYS",
             "2\r\n0\r\n38400\r\nENiGMA\r\n1\r\nJane Caller\r\njane\r\n20\r\n60\r\n1\r\n1\r\n");
  sockaddr_in address;
  int server = BoundLoopbackSocket(&address);
  listen(server, 1);
  const std::string spec = "--com=tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  RemoteDoor door({"door.cfg", spec, "--local=none"}, dir_.path(), {});
  pollfd p{server, POLLIN, 0};
  ASSERT_GT(poll(&p, 1, 5000), 0);
  int caller = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
  ReadUntil(caller, kField, 5000);
  Send(caller, "yes\r");
  EXPECT_NE(ReadUntil(caller, "Thank you", 5000).find("Thank you"), std::string::npos);
  EXPECT_EQ(door.WaitExit(5000), 0);
  close(caller);
  close(server);
}

// Trying the door without a board: quorvel door.cfg --com=listen:2323,
// then a plain telnet client.
TEST_F(RecipesE2E, ListenForOneTelnetCaller) {
  Config("GAP", "node1");
  dir_.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
  // A port that is free now.
  sockaddr_in address;
  close(BoundLoopbackSocket(&address));
  RemoteDoor door(
      {"door.cfg", "--com=listen:" + std::to_string(ntohs(address.sin_port)), "--local=none"},
      dir_.path(), {});
  int caller = -1;
  for (long deadline = NowMs() + 5000; NowMs() < deadline; usleep(20000)) {
    caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    close(caller);
    caller = -1;
  }
  ASSERT_GE(caller, 0);
  const std::string first = ReadUntil(caller, kField, 5000);
  EXPECT_EQ(first.substr(0, 9),
            "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03");  // WILL ECHO, WILL SGA, DO SGA
  Send(caller, "\xFF\xFD\x01\xFF\xFB\x03YES\r\n");    // the client agrees, then answers
  EXPECT_NE(ReadUntil(caller, "Thank you", 5000).find("Thank you"), std::string::npos);
  EXPECT_EQ(door.WaitExit(5000), 0);
  close(caller);
}

// A caller whose terminal is UTF-8: --utf8 sends the glyphs as UTF-8 and
// takes UTF-8 back.
TEST_F(RecipesE2E, Utf8Caller) {
  Config("GAP", "node1");
  dir_.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
  dir_.Write("DISCLAIM.TXT", "\xC9\xCD\xBB \x1B[1mRules\x1B[0m \xDB\xB0\r\n");
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  RemoteDoor door({"door.cfg", "--com=fd:5", "--utf8", "--local=none"}, dir_.path(),
                  {{5, pair[1]}});
  close(pair[1]);
  const std::string first = ReadUntil(pair[0], kField, 5000);
  EXPECT_NE(first.find("╔═╗ \x1B[1mRules\x1B[0m █░"), std::string::npos) << first;
  Send(pair[0], "é\r");  // one character, code page 437 0x82, refused as an answer
  EXPECT_NE(ReadUntil(pair[0], "é", 5000).find("é"), std::string::npos);
  Send(pair[0], "YES\r");
  EXPECT_EQ(door.WaitExit(5000), 0);
  close(pair[0]);
}

}  // namespace
