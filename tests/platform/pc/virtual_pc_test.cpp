// The virtual PC's chips, driven only through their ports and lines.
#include "platform/pc/virtual_pc.h"

#include <gtest/gtest.h>

#include "platform/pc/interrupts.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/uart16550.h"
#include "platform/sim/test_link.h"
#include "support/door_fixture.h"

namespace {

using platform::PortIn;
using platform::PortOut;

TEST(Pic8259Test, PriorityMaskAndEndOfInterrupt) {
  platform::Pic8259 pic(0x08, 0xFF);
  pic.SetLine(4, true);
  EXPECT_FALSE(pic.Pending());  // masked
  pic.Write(1, 0xEF);
  EXPECT_EQ(pic.Read(1), 0xEF);
  EXPECT_EQ(pic.Pending(), 4);
  pic.Write(1, 0x00);
  pic.SetLine(3, true);
  EXPECT_EQ(pic.Pending(), 3);  // the lower line number wins
  pic.Acknowledge(3);
  EXPECT_FALSE(pic.Pending());  // 4 waits behind 3 in service
  pic.Write(0, 0x20);
  EXPECT_EQ(pic.in_service(), 0);
  pic.SetLine(3, false);
  EXPECT_EQ(pic.Pending(), 4);
  pic.Write(0, 0x0B);  // OCW3: read the in-service register
  pic.Acknowledge(4);
  EXPECT_EQ(pic.Read(0), 0x10);
}

class Uart16550Test : public testing_support::DoorFixture {
 protected:
  Uart16550Test() {
    uart_.AttachLink(&line_);
    uart_.SetIrqOutput(
        [](void* test, bool level) { static_cast<Uart16550Test*>(test)->irq_ = level; }, this);
  }
  platform::Uart16550 uart_;
  platform::TestLink line_;
  bool irq_ = false;
};

// The line is set once the divisor latch closes, with the whole divisor: a
// real port never runs at the power-on rate or half a divisor meanwhile.
TEST_F(Uart16550Test, DivisorLatchAndLineControl) {
  using Settings = std::vector<std::pair<std::uint16_t, std::uint8_t>>;
  uart_.Write(3, 0x83);
  uart_.Write(0, 0x30);
  uart_.Write(1, 0x00);
  EXPECT_EQ(uart_.Read(0), 0x30);
  EXPECT_EQ(line_.settings(), Settings{});
  uart_.Write(3, 0x03);
  EXPECT_EQ(uart_.divisor(), 48);
  EXPECT_EQ(line_.settings(), (Settings{{48, 0x03}}));
  EXPECT_EQ(uart_.Read(1), 0x00);  // the interrupt enable register again
  uart_.Write(3, 0x1B);            // 8 bits, even parity
  EXPECT_EQ(line_.settings(), (Settings{{48, 0x03}, {48, 0x1B}}));
}

TEST_F(Uart16550Test, ReceiveFifoAndInterruptLine) {
  uart_.Write(2, 0xC1);  // FIFO on, trigger 14
  uart_.Write(1, 0x01);
  line_.CallerSends(std::string(20, 'x'));
  uart_.ReceiveFromLink();
  EXPECT_FALSE(irq_);  // OUT2 gates the line
  uart_.Write(4, 0x08);
  EXPECT_TRUE(irq_);
  EXPECT_EQ(uart_.Read(2), 0xC4);  // data available, FIFOs on
  int taken = 0;
  while (uart_.Read(5) & 0x01) {
    uart_.Read(0);
    ++taken;
  }
  EXPECT_EQ(taken, 16);
  EXPECT_FALSE(irq_);
  EXPECT_EQ(uart_.Read(2), 0xC1);  // no interrupt
  uart_.ReceiveFromLink();
  EXPECT_EQ(uart_.Read(2), 0xCC);  // four bytes: below the trigger, a time-out
  uart_.Write(2, 0x00);            // FIFOs off, which clears them: one byte of holding register
  EXPECT_EQ(uart_.Read(5) & 0x01, 0);
  line_.CallerSends("abc");
  uart_.ReceiveFromLink();
  EXPECT_EQ(uart_.Read(0), 'a');  // one byte at a time
  EXPECT_EQ(uart_.Read(5) & 0x01, 0);
  uart_.ReceiveFromLink();
  EXPECT_EQ(uart_.Read(0), 'b');
}

TEST_F(Uart16550Test, ModemLinesAndStatus) {
  uart_.Write(4, 0x03);
  EXPECT_TRUE(line_.dtr());
  EXPECT_TRUE(line_.rts());
  EXPECT_EQ(uart_.Read(6), 0xB0 | 0x0B);  // CTS, DSR, DCD and their changes
  EXPECT_EQ(uart_.Read(6), 0xB0);
  line_.SetCarrier(false);
  EXPECT_EQ(uart_.Read(6), 0x10 | 0x0A);
  line_.SetWritable(false);
  EXPECT_EQ(uart_.Read(5) & 0x20, 0);  // a caller that takes nothing holds THRE low
  line_.SetWritable(true);
  uart_.Write(0, 'Q');
  EXPECT_EQ(line_.sent(), "Q");
  uart_.Write(7, 0x5A);
  EXPECT_EQ(uart_.Read(7), 0x5A);
}

// The transmitter-empty interrupt comes when the holding register is
// empty: at once when the link takes the byte, else once it can take more.
TEST_F(Uart16550Test, TransmitterEmptyInterruptWaitsForTheLink) {
  uart_.Write(4, 0x08);  // OUT2: the interrupt line on
  line_.SetWritable(false);
  uart_.Write(1, 0x02);  // the transmitter interrupt, the register full
  EXPECT_FALSE(irq_);
  uart_.Write(0, 'Q');
  uart_.ServiceTransmitter();
  EXPECT_FALSE(irq_);
  EXPECT_EQ(uart_.Read(2), 0x01);
  line_.SetWritable(true);
  uart_.ServiceTransmitter();
  EXPECT_TRUE(irq_);
  EXPECT_EQ(uart_.Read(2), 0x02);  // identified, so cleared
  EXPECT_FALSE(irq_);
  uart_.Write(0, 'R');  // taken at once: empty again at once
  EXPECT_TRUE(irq_);
  EXPECT_EQ(line_.sent(), "QR");
}

class DeliveryTest : public testing_support::DoorFixture {};

int handled = 0;
void CountingHandler() {
  ++handled;
  PortIn(0x3F8);  // take the byte
  PortOut(0x20, 0x20);
}

TEST_F(DeliveryTest, InterruptsComeOnlyWithTheFlagSetAndTheLineUnmasked) {
  handled = 0;
  platform::TestLink* line = new platform::TestLink();
  platform::ConnectComPort(1, 4, std::unique_ptr<platform::SerialLink>(line));
  platform::WriteInterruptVector(0x0C, CountingHandler);
  PortOut(0x3F9, 0x01);
  PortOut(0x3FC, 0x08);
  line->CallerSends("a");
  platform::DisableInterrupts();
  platform::ServiceDevices(platform::ServicePoint::kWait);
  EXPECT_EQ(handled, 0);
  platform::EnableInterrupts();
  EXPECT_EQ(handled, 0);  // IRQ 4 is masked at power-on
  PortOut(0x21, PortIn(0x21) & ~0x10);
  EXPECT_EQ(handled, 1);  // delivered at the boundary of that port access
  EXPECT_EQ(PortIn(0x3FD) & 0x01, 0);
}

TEST(PortBusTest, AnEmptyPortReadsFFAndTakesNoWrite) {
  platform::PortOut(0x300, 0x12);
  EXPECT_EQ(platform::PortIn(0x300), 0xFF);
}

// Reads back its own mark plus the offset it was given.
class MarkedDevice : public platform::PortDevice {
 public:
  explicit MarkedDevice(std::uint8_t mark) : mark_(mark) {}
  std::uint8_t Read(std::uint16_t offset) override {
    return static_cast<std::uint8_t>(mark_ + offset);
  }
  void Write(std::uint16_t, std::uint8_t) override {}

 private:
  std::uint8_t mark_;
};

// Devices come and go far more often than the bus has room for at once:
// a later device takes the ports it overlaps, relative to its own base,
// and a device detached leaves its ports empty and the others as they are.
TEST(PortBusTest, DevicesTakeTheirPortsAndGiveThemBack) {
  MarkedDevice first(0x10), second(0x40);
  for (int round = 0; round < 40; ++round) {
    platform::AttachPorts(0x300, 4, &first);
    platform::AttachPorts(0x302, 4, &second);
    EXPECT_EQ(PortIn(0x301), 0x11);
    EXPECT_EQ(PortIn(0x302), 0x40);
    EXPECT_EQ(PortIn(0x305), 0x43);
    platform::DetachPorts(&first);
    EXPECT_EQ(PortIn(0x300), 0xFF);
    EXPECT_EQ(PortIn(0x303), 0x41);
    platform::DetachPorts(&second);
    EXPECT_EQ(PortIn(0x303), 0xFF);
  }
}

}  // namespace
