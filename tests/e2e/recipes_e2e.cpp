// The launch recipes of the sysop guide, each run the way the guide says.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/pty_terminal.h"
#include "support/remote_door.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::NowMs;
using testing_support::ReadUntil;
using testing_support::RemoteDoor;
using testing_support::Send;
using testing_support::SocketCall;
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

// A telnet caller connecting to a door that listens (or will soon): the
// socket, or -1 when nothing took the call in time.
int ConnectWithin(const sockaddr_in& address, int timeout_ms) {
  for (long deadline = NowMs() + timeout_ms; NowMs() < deadline; usleep(20000)) {
    const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(caller, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      return caller;
    close(caller);
  }
  return -1;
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
  SocketCall call({"door.cfg", "--com=fd:9"}, dir_.path(), 9);
  RemoteDoor& door = call.door();
  ReadUntil(call.caller(), kField, 5000);
  Send(call.caller(), "YES\r");
  EXPECT_EQ(door.WaitExit(5000), 0);
  EXPECT_NE(Log().find("has agreed"), std::string::npos);
  call.HangUp();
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

// WWIV 5 with CHAIN.TXT: the raw telnet socket, standard input on
// /dev/null, drop files with LF ends and CHAIN.TXT's seconds with a
// fraction; no signal when the caller hangs up, the socket just ends.
//   quorvel door.cfg --com=fd:%H --telnet (6 here)
TEST_F(RecipesE2E, Wwiv5RawTelnetSocket) {
  Config("WWIV", "node1");
  dir_.Write("node1/CHAIN.TXT",
             "1\njane\nJane Caller\n\n30\nF\n0\n12/22/26\n80\n25\n100\n0\n0\n1\n1\n15300.00\n"
             "C:\\WWIV\\GFILES\\\nC:\\WWIV\\DATA\\\nSYSOP.LOG\n38400\n1\n");
  SocketCall call({"door.cfg", "--com=fd:6", "--telnet"}, dir_.path(), 6);
  RemoteDoor& door = call.door();
  const std::string first = ReadUntil(call.caller(), kField, 5000);
  EXPECT_NE(first.find("Rules."), std::string::npos);
  const long hung_up = NowMs();
  call.HangUp();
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
  const int caller = ConnectWithin(address, 5000);
  ASSERT_GE(caller, 0);
  const std::string first = ReadUntil(caller, kField, 5000);
  EXPECT_EQ(first.substr(0, 9),
            "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03");  // WILL ECHO, WILL SGA, DO SGA
  Send(caller, "\xFF\xFD\x01\xFF\xFB\x03YES\r\n");    // the client agrees, then answers
  EXPECT_NE(ReadUntil(caller, "Thank you", 5000).find("Thank you"), std::string::npos);
  EXPECT_EQ(door.WaitExit(5000), 0);
  close(caller);
}

// The guide's "Trying it out", as written: the examples copied into an
// empty folder, the door listening in a terminal, a telnet caller agrees,
// and the record is in the log the command named.
TEST(FirstTryE2E, TheGuidesFirstTryWorksFromACopyOfTheExamples) {
  TempDir dir;
  std::filesystem::copy(EXAMPLES_DIR, dir.Path("examples"),
                        std::filesystem::copy_options::recursive);
  sockaddr_in address;
  close(BoundLoopbackSocket(&address));
  testing_support::PtyTerminal sysop;
  sysop.Start({QUORVEL_BINARY, "examples/gap.cfg",
               "--com=listen:" + std::to_string(ntohs(address.sin_port)), "--log=answers.log"},
              dir.path());
  const int caller = ConnectWithin(address, 5000);
  ASSERT_GE(caller, 0);
  const std::string shown = ReadUntil(caller, kField, 5000);
  EXPECT_NE(shown.find("THE EXAMPLE BBS - DISCLAIMER"), std::string::npos) << shown;
  EXPECT_TRUE(sysop.WaitForText("Ada Lovelace")) << sysop.ScreenText();  // the status bar
  Send(caller, "YES\r\n");
  EXPECT_NE(ReadUntil(caller, "Thank you", 5000).find("Thank you"), std::string::npos);
  EXPECT_EQ(sysop.WaitExit(), 0);
  close(caller);
  EXPECT_NE(dir.Read("answers.log").find("Ada Lovelace calling from"), std::string::npos)
      << dir.Read("answers.log");
}

// A systemd socket unit with Accept=yes (examples/systemd), played by
// systemd-socket-activate: the connection is standard input and output,
// the telnet offer comes first, and the caller agrees.
TEST_F(RecipesE2E, SocketActivationWithOneDoorForEachCaller) {
  const char* activate = "/usr/bin/systemd-socket-activate";
  if (access(activate, X_OK) != 0) GTEST_SKIP() << "no systemd-socket-activate on this machine";
  Config("GAP", "node1");
  dir_.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
  sockaddr_in address;
  close(BoundLoopbackSocket(&address));
  const std::string listen = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  RemoteDoor activator({"-l", listen, "--accept", "--inetd", QUORVEL_BINARY, "door.cfg",
                        "--com=fd:0", "--telnet", "--local=none"},
                       dir_.path(), {}, nullptr, activate);
  const int caller = ConnectWithin(address, 5000);
  ASSERT_GE(caller, 0);
  const std::string first = ReadUntil(caller, kField, 5000);
  EXPECT_EQ(first.substr(0, 9), "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03") << first;
  Send(caller, "\xFF\xFD\x01\xFF\xFB\x03YES\r\n");
  EXPECT_NE(ReadUntil(caller, "Thank you", 5000).find("Thank you"), std::string::npos);
  close(caller);
  for (long deadline = NowMs() + 5000;
       NowMs() < deadline && Log().find("has agreed") == std::string::npos; usleep(20000)) {
  }
  EXPECT_NE(Log().find("Jane Caller calling from Springfield has agreed"), std::string::npos)
      << Log();
}

// The example unit as systemd reads it: valid, and sandboxed so that a
// door that reads a stranger's bytes reaches nothing else (an exposure of
// at most 2.0 in systemd's own rating).
TEST_F(RecipesE2E, TheServiceUnitIsValidAndSandboxed) {
  const char* analyze = "/usr/bin/systemd-analyze";
  if (access(analyze, X_OK) != 0) GTEST_SKIP() << "no systemd-analyze on this machine";
  for (const char* name : {"quorvel.socket", "quorvel@.service"}) {
    std::ifstream in(std::string(EXAMPLES_DIR) + "/systemd/" + name);
    std::string unit((std::istreambuf_iterator<char>(in)), {});
    for (std::size_t at; (at = unit.find("/usr/bin/quorvel")) != std::string::npos;)
      unit.replace(at, 16, QUORVEL_BINARY);
    dir_.Write(std::string("units/") + name, unit);
  }
  const std::string service = dir_.Path("units/quorvel@.service");
  const auto verify = testing_support::RunProgramWithInput(
      {analyze, "verify", dir_.Path("units/quorvel.socket"), service}, dir_.path(), "");
  EXPECT_EQ(verify.exit_code, 0) << verify.out << verify.err;
  EXPECT_EQ(verify.out + verify.err, "");
  const auto security = testing_support::RunProgramWithInput(
      {analyze, "security", "--offline=true", service}, dir_.path(), "");
  const std::size_t at = security.out.find("Overall exposure level for");
  ASSERT_NE(at, std::string::npos) << security.out << security.err;
  const double exposure = std::stod(security.out.substr(security.out.find(": ", at) + 2));
  EXPECT_LE(exposure, 2.0) << security.out;
}

// The example inetd line under Debian's own inetd, on a loopback port, as
// this user and with this test's folders for the door's and the log's: the
// caller agrees and the record is in the log the line names.
TEST_F(RecipesE2E, TheInetdLineUnderARealInetd) {
  const char* inetd = "/usr/sbin/inetd";
  if (access(inetd, X_OK) != 0) GTEST_SKIP() << "no inetd on this machine";
  // inetd starts the door in /: the configuration names its files in full.
  dir_.Write("door.cfg", "GAP\r\n" + dir_.Path("drop") + "\r\nBBS\r\nSysop\r\n0\r\n" +
                             dir_.Path("DISCLAIM.TXT") + "\r\n" + dir_.Path("DISAGREE.TXT") +
                             "\r\n");
  dir_.Write("drop/DOOR.SYS", testing_support::kRemoteDoorSys);
  std::filesystem::create_directories(dir_.Path("log"));
  sockaddr_in address;
  close(BoundLoopbackSocket(&address));
  std::ifstream in(std::string(EXAMPLES_DIR) + "/inetd.conf");
  std::string line;
  while (std::getline(in, line) && (line.empty() || line[0] == '#')) {
  }
  const auto replace = [&line](const std::string& from, const std::string& to) {
    const std::size_t at = line.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    line.replace(at, from.size(), to);
  };
  replace("2323 ", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + " ");
  replace(" quorvel /usr/bin/quorvel ",
          std::string(" ") + getpwuid(geteuid())->pw_name + " " + QUORVEL_BINARY + " ");
  replace("/srv/bbs/quorvel/", dir_.path() + "/");  // the configuration
  replace("/srv/bbs/quorvel/", dir_.path() + "/");  // the drop folder
  replace("/var/log/quorvel/", dir_.Path("log") + "/");
  dir_.Write("inetd.conf", line + "\n");
  RemoteDoor server({"-d", dir_.Path("inetd.conf")}, "/", {}, nullptr, inetd);
  const int caller = ConnectWithin(address, 5000);
  ASSERT_GE(caller, 0);
  ReadUntil(caller, kField, 5000);
  Send(caller, "\xFF\xFD\x01\xFF\xFB\x03YES\r\n");
  EXPECT_NE(ReadUntil(caller, "Thank you", 5000).find("Thank you"), std::string::npos);
  close(caller);
  std::string log;
  for (long deadline = NowMs() + 5000;
       NowMs() < deadline && log.find("has agreed") == std::string::npos; usleep(20000))
    log = dir_.Read("log/QUORVEL.LOG");
  EXPECT_NE(log.find("Jane Caller calling from Springfield has agreed"), std::string::npos) << log;
}

// inetd gives the connection as descriptors 0 to 2: a start-up error (here
// a drop folder that is not there) says nothing to the caller, no server
// path to a stranger.
TEST_F(RecipesE2E, UnderInetdAStartupErrorIsNotSaidToTheCaller) {
  Config("GAP", "nowhere");
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  RemoteDoor door({"door.cfg", "--com=fd:0", "--telnet", "--local=none"}, dir_.path(),
                  {{0, pair[1]}, {1, pair[1]}, {2, pair[1]}});
  close(pair[1]);
  EXPECT_EQ(door.WaitExit(5000), 1);
  EXPECT_EQ(ReadUntil(pair[0], "", 300), "");
  close(pair[0]);
}

// WWIV 5, default exec mode, as the board does it: the chain runs in the
// node's temp folder, so the recipe cds to the door's own folder; the raw
// telnet socket is %H (7 here, with HTTP and SSH on), standard input is
// /dev/null, the drop files are lower-case and LF-only in e/<node>/temp,
// Enter comes as CR NUL, and a hang-up is the socket's end, no signal.
//   cd /bbs/doors/quorvel && quorvel door.cfg --com=fd:%H --telnet
//      --drop=/bbs/e/%N/temp --node=%N --local=none
TEST_F(RecipesE2E, Wwiv5Socket) {
  Config("GAP", "set by --drop");
  std::string door_sys = testing_support::kRemoteDoorSys;
  for (std::size_t at; (at = door_sys.find("\r\n")) != std::string::npos;)
    door_sys.replace(at, 2, "\n");
  dir_.Write("bbs/e/2/temp/door.sys", door_sys);
  const std::string drop = "--drop=" + dir_.Path("bbs/e/2/temp");
  struct Case {
    const char* name;
    const char* answer;
    bool agreed;
  };
  for (const Case& c : {Case{"a YES", "YES\r\0", true}, Case{"a hang-up", nullptr, false}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
    SocketCall call({"door.cfg", "--com=fd:7", "--telnet", drop, "--node=2", "--local=none"},
                    dir_.path(), 7);
    RemoteDoor& door = call.door();
    ReadUntil(call.caller(), kField, 5000);
    if (c.answer) Send(call.caller(), std::string(c.answer, std::strlen(c.answer) + 1));
    if (c.answer) ReadUntil(call.caller(), "Thank you", 5000);
    const long hung_up = NowMs();
    call.HangUp();
    EXPECT_EQ(door.WaitExit(5000), 0);
    EXPECT_LT(NowMs() - hung_up, 1000);
    EXPECT_EQ(Log().find("Jane Caller calling from Springfield has agreed") != std::string::npos,
              c.agreed)
        << Log();
  }
}

// ENiGMA½'s socket mode: the door connects back to {srvPort}; the board has
// done the telnet itself and passes Enter as CR NUL; one configuration for
// every node through {dropFilePath} and {node}; a hang-up is SIGHUP; the
// sysop console is thrown away, so errors go to a file.
//   quorvel door.cfg --com=tcp:127.0.0.1:{srvPort} --drop={dropFilePath}
//      --node={node} --local=none 2>>logs/quorvel-errors.log
TEST_F(RecipesE2E, EnigmaSocketWithNodeFolders) {
  Config("GAP", "set by --drop");
  dir_.Write("drop/node3/DOOR.SYS", testing_support::kRemoteDoorSys);
  struct Case {
    const char* name;
    bool hang_up_by_signal;
  };
  for (const Case& c : {Case{"a YES with CR NUL", false}, Case{"SIGHUP at the prompt", true}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
    sockaddr_in address;
    int server = BoundLoopbackSocket(&address);
    listen(server, 1);
    const std::string spec = "--com=tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    RemoteDoor door(
        {"door.cfg", spec, "--drop=" + dir_.Path("drop/node3"), "--node=3", "--local=none"},
        dir_.path(), {});
    pollfd p{server, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 5000), 0);
    int caller = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ReadUntil(caller, kField, 5000);
    if (c.hang_up_by_signal) {
      door.Signal(SIGHUP);
    } else {
      Send(caller, std::string("YES\r\0", 5));
    }
    EXPECT_EQ(door.WaitExit(5000), 0);
    EXPECT_EQ(Log().find("has agreed") != std::string::npos, !c.hang_up_by_signal) << Log();
    close(caller);
    close(server);
  }
}

// Magicka runs the door command with NODE SOCKET appended; a wrapper maps
// them. The socket is the raw telnet connection, and its flags are the
// board's: the door leaves them as they were.
//   door.sh: exec quorvel door32-node$1.cfg --com=fd:$2 --telnet --local=none
TEST_F(RecipesE2E, MagickaWrapper) {
  Config("DOOR32", "node4");
  dir_.Write("door32-node4.cfg", dir_.Read("door.cfg"));
  dir_.Write("node4/DOOR32.SYS",
             "2\r\n5\r\n38400\r\nMagicka\r\n1\r\nJane Caller\r\njane\r\n20\r\n60\r\n1\r\n4\r\n");
  dir_.Write("door.sh", std::string("#!/bin/sh\nexec ") + QUORVEL_BINARY +
                            " door32-node$1.cfg --com=fd:$2 --telnet --local=none\n");
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const int flags = fcntl(pair[1], F_GETFL);
  RemoteDoor door({"door.sh", "4", "5"}, dir_.path(), {{5, pair[1]}}, nullptr, "/bin/sh");
  ReadUntil(pair[0], kField, 5000);
  Send(pair[0], "YES\r\n");
  EXPECT_EQ(door.WaitExit(5000), 0);
  EXPECT_NE(Log().find("Jane Caller calling from  has agreed"), std::string::npos) << Log();
  EXPECT_EQ(fcntl(pair[1], F_GETFL), flags);
  close(pair[1]);
  close(pair[0]);
}

// A caller whose terminal is UTF-8: --utf8 sends the glyphs as UTF-8 and
// takes UTF-8 back.
TEST_F(RecipesE2E, Utf8Caller) {
  Config("GAP", "node1");
  dir_.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
  dir_.Write("DISCLAIM.TXT", "\xC9\xCD\xBB \x1B[1mRules\x1B[0m \xDB\xB0\r\n");
  SocketCall call({"door.cfg", "--com=fd:5", "--utf8", "--local=none"}, dir_.path(), 5);
  RemoteDoor& door = call.door();
  const std::string first = ReadUntil(call.caller(), kField, 5000);
  EXPECT_NE(first.find("╔═╗ \x1B[1mRules\x1B[0m █░"), std::string::npos) << first;
  Send(call.caller(), "é\r");  // one character, code page 437 0x82, refused as an answer
  EXPECT_NE(ReadUntil(call.caller(), "é", 5000).find("é"), std::string::npos);
  Send(call.caller(), "YES\r");
  EXPECT_EQ(door.WaitExit(5000), 0);
  call.HangUp();
}

}  // namespace
