/*
 * Checks the ANSI detection by its result, the simulated time it takes, the bytes it sends and the
 * input it leaves behind. A local session answers yes without a caller; the remote cases share one
 * loop that resets the PC and comm state before opening the port at the case's rate.
 */
#include "term/ansi_probe.h"

#include <gtest/gtest.h>

#include "comm/comm_state.h"
#include "comm/uart.h"
#include "platform/pc/virtual_pc.h"
#include "session/door_session.h"
#include "support/door_fixture.h"

namespace {

using session::DoorSession;

class AnsiProbeTest : public testing_support::DoorFixture {};

TEST_F(AnsiProbeTest, ALocalSessionNeedsNoProbe) {
  EXPECT_TRUE(term::DetectAnsi());
}

TEST_F(AnsiProbeTest, DetectAnsi) {
  // The silent cases allow 54 and 108 timer ticks at 18.2065 a second, about 2.97 and 5.93
  // seconds, plus 0.1. Of "xyz" the probe consumes the first byte, which leaves 2.
  struct Case {
    const char* name;
    std::int32_t rate;
    std::string answer;
    bool ansi;
    double max_seconds;
    std::size_t left_in_ring;
  } cases[] = {
      {"answering terminal", 38400, "\x1B[5;1R", true, 1.2, 0},
      {"silent at 2400", 2400, "", false, 54 / 18.2065 + 0.1, 0},
      {"silent at 1200", 1200, "", false, 108 / 18.2065 + 0.1, 0},
      {"a key instead", 38400, "xyz", false, 0.2, 2},
  };
  for (const Case& c : cases) {
    platform::ResetVirtualPc();
    comm::ResetComm();
    OpenRemotePort(c.rate);
    link()->CallerSends("stale");  // pending input is dropped first
    platform::ServiceDevices(platform::ServicePoint::kWait);
    if (!c.answer.empty()) link()->CallerSendsLater(2, c.answer);
    const std::uint64_t start = clock_.MonotonicMicros();
    EXPECT_EQ(term::DetectAnsi(), c.ansi) << c.name;
    EXPECT_LT(SecondsSince(start), c.max_seconds) << c.name;
    EXPECT_EQ(link()->TakeSent(), term::kAnsiProbe) << c.name;
    // Counting what remains also shows that "stale" was dropped.
    std::size_t left = 0;
    while (comm::ComCharReady()) {
      comm::ComGetChar();
      ++left;
    }
    EXPECT_EQ(left, c.left_in_ring) << c.name;
  }
}

}  // namespace
