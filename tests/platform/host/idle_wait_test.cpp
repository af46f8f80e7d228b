#include "platform/host/idle_wait.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/host/fd_link.h"
#include "platform/host/host_clock.h"
#include "support/door_fixture.h"
#include "support/run_program.h"

namespace {

using testing_support::NowMs;

// The idle wait on the host's clock, with a link on COM1 and a deadline far
// off: each case says what must end the wait long before it.
class IdleWaitTest : public testing_support::DoorFixture {
 protected:
  IdleWaitTest() { platform::UseClock(&platform::HostClock()); }
  // The wait's length in milliseconds, with a deadline 3 s away.
  static long Wait() {
    const long start = NowMs();
    platform::WakeBy(platform::TheClock().MonotonicMicros() + 3'000'000);
    platform::HostIdle();
    return NowMs() - start;
  }
  // A socket link on COM1; the test keeps the caller's end.
  int ConnectSocket() {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    platform::ConnectComPort(
        1, 4, std::make_unique<platform::FdLink>(platform::UniqueFd(pair[0]), false));
    return pair[1];
  }
};

// The caller's last keys were read and the hang-up behind them is found by
// the look at the link just before the wait: the door must see it now.
TEST_F(IdleWaitTest, AHangUpFoundJustBeforeTheWaitEndsIt) {
  const int caller = ConnectSocket();
  platform::SerialLink* link = platform::ComLink(1);
  ASSERT_EQ(send(caller, "Y", 1, 0), 1);
  link->Fetch();
  ASSERT_TRUE(link->InputReady());
  link->TakeInput();
  close(caller);
  EXPECT_LT(Wait(), 500);
  EXPECT_FALSE(link->Carrier());
}

// Output the link holds for a slow reader leaves as soon as the reader makes
// room, not at the door's next deadline.
TEST_F(IdleWaitTest, HeldOutputLeavesWhenTheReaderMakesRoom) {
  const int caller = ConnectSocket();
  platform::SerialLink* link = platform::ComLink(1);
  const std::string block(4096, 'x');
  std::size_t given = 0;
  // Fill the socket and then the link's own buffer.
  while (given < (1u << 22) && link->CanTransmit()) {
    link->TransmitBlock(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
    given += block.size();
  }
  ASSERT_FALSE(link->CanTransmit()) << "the socket took everything";
  std::size_t read_total = 0;
  std::thread reader([&] {
    usleep(200'000);
    char buffer[65536];
    for (ssize_t n; (n = recv(caller, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
      read_total += static_cast<std::size_t>(n);
  });
  const long waited = Wait();
  reader.join();
  EXPECT_GE(waited, 150);
  EXPECT_LT(waited, 1000);
  EXPECT_TRUE(link->CanTransmit());
  close(caller);
}

// A pty paced at 2400 bps: the wait lasts until the line has room for its
// next bytes, about a FIFO's worth of line time, not until the deadline.
TEST_F(IdleWaitTest, APacedLineWakesWhenItsNextBytesAreDue) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  auto tty = platform::TtyLink::Borrow(platform::BorrowedFd(slave), false);
  tty->Configure(48, 0x03);  // 2400 bps, 8N1
  platform::TtyLink* link = tty.get();
  platform::ConnectComPort(1, 4, std::move(tty));
  const std::string bytes(64, 'p');
  link->TransmitBlock(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  link->Flush();  // the first FIFO's worth leaves at once
  const long waited = Wait();
  EXPECT_GE(waited, 20);
  EXPECT_LT(waited, 200);
  platform::ResetVirtualPc();
  close(slave);
  close(master);
}

}  // namespace
