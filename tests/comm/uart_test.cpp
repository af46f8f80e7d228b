#include "comm/uart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comm/comm_state.h"
#include "platform/dos/program_end.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/virtual_pc.h"
#include "platform/sim/test_link.h"
#include "session/door_session.h"
#include "support/door_fixture.h"

namespace {

using platform::ThePc;

class UartTest : public testing_support::DoorFixture {
 protected:
  // Wires the port to a test link on the IRQ the driver will use, and opens it.
  void Open(int port, int irq_override = 0) {
    session::DoorSession.ComIrq = static_cast<std::int16_t>(irq_override);
    const int irq = irq_override != 0 ? irq_override : platform::kComStandardIrq[port - 1];
    std::string error;
    ASSERT_TRUE(ports_.Connect({port, irq}, &error));
    comm::ComOpen(static_cast<std::int16_t>(port));
    ASSERT_TRUE(comm::ComPortOpen());
  }
  platform::Uart16550& Uart(int port) { return ThePc().com[port - 1]; }
};

void Sentinel() {}

TEST_F(UartTest, VectorsMasksAndEndOfInterrupt) {
  struct Case {
    int port, irq;
    std::uint8_t vector;
    bool second;
    std::uint8_t mask_bit;
  } cases[] = {
      {1, 0, 0x0C, false, 0x10}, {2, 0, 0x0B, false, 0x08}, {3, 0, 0x0C, false, 0x10},
      {4, 0, 0x0B, false, 0x08}, {1, 5, 0x0D, false, 0x20}, {2, 10, 0x72, true, 0x04},
      {4, 15, 0x77, true, 0x80}, {3, 0, 0x0C, false, 0x10}, {1, 2, 0x71, true, 0x02},
  };
  for (const Case& c : cases) {
    platform::ResetVirtualPc();
    comm::ResetComm();
    platform::WriteInterruptVector(c.vector, Sentinel);
    const std::uint8_t master_mask = ThePc().master.mask();
    const std::uint8_t slave_mask = ThePc().slave.mask();
    Open(c.port, c.irq);
    const std::string name = "COM" + std::to_string(c.port) + " IRQ " + std::to_string(c.irq);
    EXPECT_EQ(platform::ReadInterruptVector(c.vector), comm::ComReceiveInterrupt) << name;
    platform::Pic8259& pic = c.second ? ThePc().slave : ThePc().master;
    EXPECT_EQ(pic.mask(), (c.second ? slave_mask : master_mask) & ~c.mask_bit) << name;
    if (c.second) {
      EXPECT_EQ(ThePc().master.mask(), master_mask) << name;  // cascade untouched
    }
    EXPECT_EQ(Uart(c.port).modem_control() & 0x0B, 0x0B) << name;
    EXPECT_EQ(Uart(c.port).interrupt_enable(), 0x01) << name;
    EXPECT_EQ(Uart(c.port).fifo_control(), 0xC1) << name;

    link()->CallerSends("hi");
    platform::ServiceDevices(platform::ServicePoint::kWait);
    EXPECT_EQ(comm::ComGetChar(), 'h') << name;
    EXPECT_EQ(comm::ComGetChar(), 'i') << name;
    EXPECT_EQ(ThePc().master.end_of_interrupts(), 1) << name;
    EXPECT_EQ(ThePc().slave.end_of_interrupts(), c.second ? 1 : 0) << name;
    EXPECT_EQ(ThePc().master.in_service() | ThePc().slave.in_service(), 0) << name;

    comm::ComClose();
    EXPECT_EQ(platform::ReadInterruptVector(c.vector), Sentinel) << name;
    EXPECT_EQ(pic.mask() & c.mask_bit, c.mask_bit) << name;
    EXPECT_EQ(Uart(c.port).modem_control(), 0x01) << name;  // DTR stays, RTS and OUT2 off
    EXPECT_EQ(Uart(c.port).interrupt_enable(), 0x00) << name;
    EXPECT_EQ(Uart(c.port).fifo_control(), 0x00) << name;
  }
}

TEST_F(UartTest, RatesAndLineControl) {
  Open(1);
  struct Case {
    std::int32_t rate;
    std::uint16_t divisor;
  } cases[] = {{2400, 48}, {300, 384}, {16800, 6}, {38400, 3}, {0, 3}};
  for (const Case& c : cases) {
    comm::ComSetParams(c.rate, 8, 0, 1);
    EXPECT_EQ(Uart(1).divisor(), c.divisor) << c.rate;
    EXPECT_EQ(Uart(1).line_control(), 0x03) << c.rate;
  }
  struct Format {
    std::int16_t data, parity, stop;
    int line_control;  // -1: nothing written
  } formats[] = {{8, 0, 1, 0x03}, {7, 1, 1, 0x1A}, {7, 2, 2, 0x0E}, {5, 0, 1, 0x00},
                 {9, 0, 1, -1},   {8, 3, 1, -1},   {8, 0, 0, -1}};
  for (const Format& f : formats) {
    comm::ComSetFormat(8, 0, 1);
    comm::ComSetFormat(f.data, f.parity, f.stop);
    EXPECT_EQ(Uart(1).line_control(), f.line_control < 0 ? 0x03 : f.line_control)
        << f.data << f.parity << f.stop;
  }
}

TEST_F(UartTest, InvalidOpensDoNothing) {
  for (std::int16_t port : {0, 5, -1}) {
    const std::uint64_t before = platform::PortAccessCount();
    comm::ComOpen(port);
    comm::ComSetParams(2400, 8, 0, 1);
    EXPECT_FALSE(comm::ComPortOpen());
    EXPECT_EQ(platform::PortAccessCount(), before) << port;
  }
  // A closed port reads no port at all.
  const std::uint64_t before = platform::PortAccessCount();
  EXPECT_FALSE(comm::ComCarrier());
  EXPECT_FALSE(comm::ComCharReady());
  EXPECT_EQ(comm::ComGetChar(), 255);
  comm::ComSendString("lost");
  comm::ComSetDtr(true);
  EXPECT_EQ(platform::PortAccessCount(), before);

  Open(2);
  comm::ComOpen(1);  // a second open does nothing
  EXPECT_EQ(Uart(1).modem_control(), 0);
}

TEST_F(UartTest, AFullRingHoldsTheRestBackAndNothingIsLost) {
  Open(1);
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i % 200 + 20);  // no XON/XOFF
  link()->CallerSends(bytes);
  for (int i = 0; i < 300; ++i) platform::ServiceDevices(platform::ServicePoint::kWait);
  // The ring holds 1023 unread bytes, in order; the rest wait.
  std::string received;
  for (int i = 0; i < 1023; ++i) {
    ASSERT_TRUE(comm::ComCharReady()) << i;
    received += static_cast<char>(comm::ComGetChar());
  }
  EXPECT_EQ(received, bytes.substr(0, 1023));
  EXPECT_GT(link()->unread(), 0u);

  // Each byte taken lets the waiting ones in; all come out, in order.
  for (int i = 0; i < 300 && received.size() < bytes.size(); ++i) {
    platform::ServiceDevices(platform::ServicePoint::kWait);
    while (comm::ComCharReady()) received += static_cast<char>(comm::ComGetChar());
  }
  EXPECT_EQ(received, bytes);
}

// An XOFF typed behind more than a ring's worth of bytes is seen at once, and
// the bytes before it all come out, in order.
TEST_F(UartTest, AnXoffBehindAFullRingIsSeenAtOnce) {
  Open(1);
  std::string bytes;
  for (int i = 0; i < 1100; ++i) bytes += static_cast<char>(i % 200 + 20);  // no XON/XOFF
  link()->CallerSends(bytes + "\x13");
  for (int i = 0; i < 200; ++i) platform::ServiceDevices(platform::ServicePoint::kWait);
  link()->CallerSendsLater(5, "\x11");  // XON, a little later
  const int fetches = link()->fetches();
  comm::ComPutChar('X');
  EXPECT_GE(link()->fetches() - fetches, 5);  // it waited for the XON
  EXPECT_EQ(link()->sent(), "X");
  std::string received;
  for (int i = 0; i < 300 && received.size() < bytes.size(); ++i) {
    platform::ServiceDevices(platform::ServicePoint::kWait);
    while (comm::ComCharReady()) received += static_cast<char>(comm::ComGetChar());
  }
  EXPECT_EQ(received, bytes);
}

TEST_F(UartTest, XonXoffIsFlowControlAndNeverStored) {
  Open(1);
  link()->CallerSends("a\x13");
  platform::ServiceDevices(platform::ServicePoint::kWait);
  link()->CallerSendsLater(5, "b");  // any byte lifts the XOFF
  comm::ComPutChar('X');
  EXPECT_EQ(link()->sent(), "X");
  EXPECT_GE(link()->fetches(), 5);  // it waited for the caller
  EXPECT_EQ(comm::ComGetChar(), 'a');
  EXPECT_EQ(comm::ComGetChar(), 'b');
  EXPECT_FALSE(comm::ComCharReady());

  link()->CallerSends("\x13");
  platform::ServiceDevices(platform::ServicePoint::kWait);
  link()->CallerSendsLater(3, "\x11");
  comm::ComPutChar('Y');
  EXPECT_EQ(link()->sent(), "XY");
  EXPECT_FALSE(comm::ComCharReady());

  link()->CallerSends("\x13");
  platform::ServiceDevices(platform::ServicePoint::kWait);
  link()->CallerSendsLater(3, "", /*drop_carrier=*/true);
  comm::ComPutChar('Z');  // the carrier drops: the wait ends
  EXPECT_EQ(link()->sent(), "XYZ");
}

TEST_F(UartTest, AByteThatCannotGoWithinTheBudgetIsDropped) {
  Open(1);
  link()->SetClearToSend(false);
  const std::uint64_t start = clock_.MonotonicMicros();
  comm::ComPutChar('A');
  const double seconds = static_cast<double>(clock_.MonotonicMicros() - start) / 1e6;
  EXPECT_EQ(link()->sent(), "");
  EXPECT_NEAR(seconds, 2160 / 18.2065, 0.5);  // about 119 seconds

  link()->SetClearToSend(true);
  comm::ComPutChar('a');       // output moves again, before the three-minute stall
  link()->SetWritable(false);  // the transmitter never empties
  comm::ComPutChar('B');
  EXPECT_EQ(link()->sent(), "a");
  link()->SetWritable(true);
  comm::ComSendString("CD");
  EXPECT_EQ(link()->sent(), "aCD");
}

// A caller whose output has not moved for three minutes (XOFF held, or a link
// that takes nothing) is gone: the door ends as on a lost carrier, and
// nothing more waits on that caller, so the exit step goes at once.
TEST_F(UartTest, AStalledCallerEndsTheDoorAfterThreeMinutes) {
  struct Case {
    const char* name;
    bool xoff;
  };
  for (const Case& c : {Case{"XOFF held", true}, Case{"nothing taken", false}}) {
    SCOPED_TRACE(c.name);
    Open(1);
    if (c.xoff) {
      link()->CallerSends("\x13");
      platform::ServiceDevices(platform::ServicePoint::kWait);
    } else {
      link()->SetWritable(false);
    }
    const std::uint64_t start = clock_.MonotonicMicros();
    EXPECT_EQ(Run([] {
                for (;;) comm::ComPutChar('x');
              }),
              0);
    const double seconds = static_cast<double>(clock_.MonotonicMicros() - start) / 1e6;
    EXPECT_NEAR(seconds, 180, 1);
    EXPECT_EQ(link()->sent(), "");
    const std::uint64_t after = clock_.MonotonicMicros();
    comm::ComSendString("more");  // given up: no wait at all
    EXPECT_LT(clock_.MonotonicMicros() - after, 1000u);
    comm::ComClose();
    comm::ResetComm();
    platform::ResetVirtualPc();
  }
}

// A caller's side that takes nothing until the door has looked for input
// so many times (a paced line whose queue is full for a moment).
class TakesLater : public platform::TestLink {
 public:
  explicit TakesLater(int fetches) : fetches_needed_(fetches) {}
  bool CanTransmit() override { return fetches() >= fetches_needed_; }

 private:
  int fetches_needed_;
};

// What the door sends as it ends (the colour reset of the exit step) waits
// for a line that is full for a moment, within a bound of about a second,
// and goes whole or not at all: never its last bytes alone.
TEST_F(UartTest, TheLastWordsAtTheEndGoWholeOrNotAtAll) {
  const std::string reset = "\x1B[0;37;40m";
  struct Case {
    const char* name;
    int fetches_until_room;
    std::string received;
  };
  for (const Case& c :
       {Case{"room a moment later", 20, reset}, Case{"no room within the bound", 1 << 30, ""}}) {
    SCOPED_TRACE(c.name);
    next_link_ = std::make_unique<TakesLater>(c.fetches_until_room);
    link_ = next_link_.get();
    Open(1);
    const std::uint64_t start = clock_.MonotonicMicros();
    Run([&] {
      platform::InstallExitStep([] { comm::ComSendString("\x1B[0;37;40m"); });
      platform::EndProgram(0);
    });
    EXPECT_EQ(link()->sent(), c.received);
    EXPECT_LT(clock_.MonotonicMicros() - start, 2'000'000u);
    comm::ComClose();
    comm::ResetComm();
    platform::ResetVirtualPc();
  }
}

TEST_F(UartTest, DtrAndEverySendRaisesItAgain) {
  Open(1);
  comm::ComSetDtr(false);
  EXPECT_FALSE(link()->dtr());
  comm::ComSetDtr(true);
  EXPECT_TRUE(link()->dtr());
  comm::ComSetDtr(false);
  comm::ComPutChar('x');
  EXPECT_TRUE(link()->dtr());
  EXPECT_TRUE(link()->rts());
  link()->SetCarrier(false);
  EXPECT_FALSE(comm::ComCarrier());
}

}  // namespace
