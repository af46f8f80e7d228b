/*
 * Puts a link on one end of a socket pair or pseudo-terminal and plays the caller, or inspects the
 * line, from the other end. What the caller sends is picked up with Fetch before a test takes
 * input.
 */
#include "platform/host/fd_link.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/emulator_limits.h"
#include "support/line_speed.h"

namespace {

class FdLinkTest : public ::testing::Test {
 protected:
  FdLinkTest() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  // Closes the caller's end alone: a test that wraps fds_[0] in a UniqueFd has given it away, and
  // a second close could hit a reused descriptor.
  ~FdLinkTest() override { close(fds_[1]); }
  std::string ReadPeer() {
    char buffer[256];
    // Without waiting, an empty socket gives an empty string instead of hanging the test.
    ssize_t n = recv(fds_[1], buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }
  int fds_[2];
};

TEST_F(FdLinkTest, CarriesBytesBothWaysWithTelnetEscaping) {
  platform::FdLink link(platform::UniqueFd(fds_[0]), true);
  link.Transmit('a');
  link.Transmit(0xFF);
  link.Flush();
  // Telnet reserves 0xFF as IAC, so the two bytes transmitted leave as three.
  EXPECT_EQ(ReadPeer(), "a\xFF\xFF");
  ASSERT_EQ(send(fds_[1], "\xFF\xFFz", 3, 0), 3);
  link.Fetch();
  ASSERT_TRUE(link.InputReady());
  EXPECT_EQ(link.TakeInput(), 0xFF);
  EXPECT_EQ(link.TakeInput(), 'z');
  EXPECT_TRUE(link.Carrier());
  EXPECT_TRUE(link.ClearToSend());
}

TEST_F(FdLinkTest, TheCallerHangingUpDropsTheCarrier) {
  platform::FdLink link(platform::UniqueFd(fds_[0]), false);
  // Ends only the caller's sending side: the link reads an end of stream while fds_[1] stays open.
  shutdown(fds_[1], SHUT_WR);
  link.Fetch();
  EXPECT_FALSE(link.Carrier());
  link.Transmit('x');  // goes nowhere, blocks nothing
  EXPECT_TRUE(link.CanTransmit());
}

TEST_F(FdLinkTest, DroppingDtrEndsTheConnectionAfterTheLastBytes) {
  platform::FdLink link(platform::UniqueFd(fds_[0]), false);
  link.SetModemControl(true, true);
  link.Transmit('b');
  link.SetModemControl(false, true);
  EXPECT_FALSE(link.Carrier());
  // No Flush came before DTR fell, so this shows that dropping it pushes out the waiting byte
  // first.
  EXPECT_EQ(ReadPeer(), "b");
  char byte;
  EXPECT_EQ(recv(fds_[1], &byte, 1, 0), 0);  // the end of the stream
}

// Terminals send Enter as CR, CR NUL or CR LF; with telnet or without, it
// arrives as one CR, so a wrong answer and then YES read as two lines.
TEST_F(FdLinkTest, EnterIsOneCrInEveryForm) {
  for (bool telnet : {false, true}) {
    // The explicit length 2 keeps the NUL, which would otherwise end the string after the CR.
    for (std::string enter : {std::string("\r"), std::string("\r\0", 2), std::string("\r\n")}) {
      SCOPED_TRACE(std::string(telnet ? "telnet, " : "raw, ") + std::to_string(enter.size()));
      // A fresh pair each round, since the link takes over its descriptor and a CR left pending
      // must not reach the next case.
      int fds[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
      platform::FdLink link(platform::UniqueFd(fds[0]), telnet);
      const std::string typed = "NO" + enter + "YES" + enter + "a\n";
      ASSERT_EQ(send(fds[1], typed.data(), typed.size(), 0), static_cast<ssize_t>(typed.size()));
      link.Fetch();
      std::string got;
      while (link.InputReady()) got += static_cast<char>(link.TakeInput());
      EXPECT_EQ(got, "NO\rYES\ra\n");  // a lone LF stays itself
      close(fds[1]);
    }
  }
}

// The UART's divisor reaches a serial line exactly, the rates without a
// standard constant (14400, 28800) too.
TEST(TtyLinkTest, EveryDivisorRateReachesTheLineExactly) {
  if (!testing_support::ExactLineSpeeds()) GTEST_SKIP() << "no TCGETS2 here (qemu-user)";
  int master = -1, slave = -1;
  char name[64];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  auto link = platform::TtyLink::Open(name, false);
  ASSERT_TRUE(link);
  for (unsigned rate :
       {300u, 1200u, 2400u, 9600u, 14400u, 19200u, 28800u, 38400u, 57600u, 115200u}) {
    // The divisor counts down from 115200: 14400 gives 8 and 28800 gives 4, both without
    // remainder. 0x03 is 8N1.
    link->Configure(static_cast<std::uint16_t>(115200 / rate), 0x03);
    EXPECT_EQ(testing_support::LineSpeed(slave), rate);
  }
  link.reset();
  close(slave);
  close(master);
}

}  // namespace
