// A caller who reads slowly: the door's output keeps flowing as fast as the
// reader takes it, up to the answer field, with no pause of the door's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/remote_door.h"
#include "support/temp_dir.h"

namespace {

using testing_support::NowMs;
using testing_support::RemoteDoor;
using testing_support::Send;
using testing_support::SocketCall;
using testing_support::TempDir;

const std::string kField = "\x1B[22;75H\x1B[0;37;44m   \x1B[22;75H";
constexpr std::size_t kPiece = 1024;  // the reader takes this much every 100 ms
constexpr int kPieceMs = 100;

// Small buffers on the door's side of the socket, so that most of the
// disclaimer waits in the door rather than in the kernel.
void SmallSendBuffer() {
  const int bytes = 4096;
  setsockopt(5, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

class SlowCallerE2E : public ::testing::Test {
 protected:
  SlowCallerE2E() {
    signal(SIGPIPE, SIG_IGN);
    std::string disclaimer;
    for (int i = 1; disclaimer.size() < kDisclaimerBytes; ++i)
      disclaimer += "a line of the disclaimer, read slowly by the caller, number " +
                    std::to_string(i) + "\r\n";
    dir_.Write("door.cfg",
               "GAP\r\nnode1\r\nSlow BBS\r\nSysop\r\n0\r\nDISCLAIM.TXT\r\nDISAGREE.TXT\r\n");
    dir_.Write("node1/DOOR.SYS", testing_support::kRemoteDoorSys);
    dir_.Write("DISCLAIM.TXT", disclaimer);
    dir_.Write("DISAGREE.TXT", "Bye.\r\n");
  }

  // Reads a piece every 100 ms until the answer field shows; the time the
  // ready reader spent waiting for bytes that did not come, from the first
  // byte to the field, or -1 when the field did not come within 20 s.
  static long SilenceToTheField(int fd, bool* paused_at_more) {
    std::string stream;
    long silence = 0;
    bool started = false;
    const long give_up = NowMs() + 20'000;
    while (stream.find(kField) == std::string::npos && NowMs() < give_up) {
      pollfd p{fd, POLLIN, 0};
      const long asked = NowMs();
      if (poll(&p, 1, 200) <= 0) {
        if (started) silence += NowMs() - asked;
        continue;
      }
      if (started) silence += NowMs() - asked;
      char piece[kPiece];
      const ssize_t n = read(fd, piece, sizeof piece);
      if (n <= 0) return -1;
      started = true;
      stream.append(piece, static_cast<std::size_t>(n));
      if (!*paused_at_more && stream.find("<N>onstop") != std::string::npos) {
        *paused_at_more = true;
        Send(fd, "N");
      }
      usleep(kPieceMs * 1000);
    }
    if (stream.find(kField) == std::string::npos) return -1;
    return silence;
  }

  static constexpr std::size_t kDisclaimerBytes = 48 * 1024;
  TempDir dir_;
};

TEST_F(SlowCallerE2E, TheAnswerFieldComesAsSoonAsTheReaderGetsThere) {
  struct Link {
    const char* name;
    bool pty;
  };
  for (const Link link : {Link{"a socket", false}, Link{"standard I/O on a pty", true}}) {
    SCOPED_TRACE(link.name);
    std::filesystem::remove(dir_.Path("QUORVEL.LOG"));
    std::unique_ptr<SocketCall> socket_call;
    std::unique_ptr<RemoteDoor> pty_door;
    int caller = -1;
    if (link.pty) {
      int slave = -1;
      ASSERT_EQ(openpty(&caller, &slave, nullptr, nullptr, nullptr), 0);
      pty_door = std::make_unique<RemoteDoor>(
          std::vector<std::string>{"door.cfg", "--com=stdio", "--local=none"}, dir_.path(),
          std::vector<std::pair<int, int>>{{0, slave}, {1, slave}});
      close(slave);
    } else {
      socket_call = std::make_unique<SocketCall>(
          std::vector<std::string>{"door.cfg", "--com=fd:5", "--local=none"}, dir_.path(), 5,
          std::vector<std::pair<int, int>>{}, SmallSendBuffer);
      caller = socket_call->caller();
      const int bytes = 4096;
      setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    RemoteDoor& door = link.pty ? *pty_door : socket_call->door();
    bool paused_at_more = false;
    const long silence = SilenceToTheField(caller, &paused_at_more);
    EXPECT_TRUE(paused_at_more);
    EXPECT_GE(silence, 0) << "no answer field";
    // The reader's own pace is the line's time; the door adds at most a second.
    EXPECT_LE(silence, 1000);
    Send(caller, "YES\r");
    EXPECT_EQ(door.WaitExit(5000), 0);
    EXPECT_NE(dir_.Read("QUORVEL.LOG").find("has agreed"), std::string::npos);
    if (link.pty) close(caller);
  }
}

}  // namespace
