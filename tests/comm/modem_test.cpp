/*
 * Checks hanging up, sending modem commands and waiting for the caller's bytes against a test
 * link, with time measured on the fixture's clock. Each remote test opens the port first and then
 * compares what the link received with the seconds that passed.
 */
#include "comm/modem.h"

#include <gtest/gtest.h>

#include "comm/comm_state.h"
#include "comm/uart.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_session.h"
#include "support/door_fixture.h"

namespace {

using session::DoorSession;

class ModemTest : public testing_support::DoorFixture {};

TEST_F(ModemTest, ALocalSessionHangsNothingUp) {
  const std::uint64_t start = clock_.MonotonicMicros();
  comm::DoorHangUp();
  EXPECT_LT(SecondsSince(start), 0.01);
}

TEST_F(ModemTest, DroppingDtrIsEnoughWhenTheCarrierGoes) {
  OpenRemotePort();
  link()->SetCarrierFollowsDtr(true);
  comm::DoorHangUp();
  // Raised by the open, dropped to hang up, then raised again; the carrier went with it, so no
  // command follows.
  EXPECT_EQ(link()->dtr_changes(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(link()->sent(), "");
}

TEST_F(ModemTest, ACarrierThatStaysGetsTheHangUpCommand) {
  OpenRemotePort();
  const std::uint64_t start = clock_.MonotonicMicros();
  comm::DoorHangUp();
  EXPECT_EQ(link()->sent(), "+++ATH0\r");
  // 360 ticks are about 19.8 seconds, so the whole takes about 23.5.
  EXPECT_TRUE(link()->dtr());
  // Two waits of 180 ticks and the command's 3.7 seconds.
  EXPECT_NEAR(SecondsSince(start), 2 * 180 / 18.2065 + 3.7, 0.3);
}

TEST_F(ModemTest, ModemSendPausesAndControlCharacters) {
  OpenRemotePort();
  struct Case {
    const char* command;
    const char* sent;
    // The times fit 0.05 seconds a step, plus 0.5 for a tilde: AT^M is three steps, 0.15.
    double seconds;
  } cases[] = {{"AT^M", "AT\r", 0.15}, {"~", "", 0.55}, {"X^", "X", 0.1}};
  for (const Case& c : cases) {
    link()->TakeSent();
    const std::uint64_t start = clock_.MonotonicMicros();
    comm::ModemSend(c.command);
    EXPECT_EQ(link()->TakeSent(), c.sent) << c.command;
    EXPECT_NEAR(SecondsSince(start), c.seconds, 0.02) << c.command;
  }
}

TEST_F(ModemTest, WaitRemoteCharCountsTicks) {
  OpenRemotePort();
  EXPECT_EQ(comm::WaitRemoteChar(0), -1);
  link()->CallerSendsLater(3, "k");
  EXPECT_EQ(comm::WaitRemoteChar(1), 'k');
  const std::uint64_t start = clock_.MonotonicMicros();
  EXPECT_EQ(comm::WaitRemoteChar(3), -1);
  // Three seconds are counted as 3 * 18 = 54 ticks, about 2.97 seconds.
  EXPECT_NEAR(SecondsSince(start), 54 / 18.2065, 0.1);

  link()->SetCarrier(false);
  link()->CallerSends("x");  // a lost carrier wins over a waiting byte
  EXPECT_EQ(Run([] { comm::WaitRemoteChar(5); }), 0);
}
}  // namespace
