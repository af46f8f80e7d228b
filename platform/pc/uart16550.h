// The 16550 UART, register for register, with its 16-byte receive FIFO; its
// line side is a SerialLink and its interrupt line goes to a PIC input.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/pc/port_device.h"
#include "platform/pc/serial_link.h"

namespace platform {

class Uart16550 : public PortDevice {
 public:
  static constexpr std::size_t kFifoSize = 16;

  std::uint8_t Read(std::uint16_t offset) override;
  void Write(std::uint16_t offset, std::uint8_t value) override;
  // Transmit-register writes go to the link at once.
  void WriteBlock(std::uint16_t offset, const std::uint8_t* values, std::size_t count) override;

  void AttachLink(SerialLink* link);
  SerialLink* link() const { return link_; }
  // The interrupt line's wire: called with its level whenever it may have
  // changed, and the context it was given (which line it is).
  using IrqWire = void (*)(void* context, bool level);
  void SetIrqOutput(IrqWire wire, void* context) {
    irq_wire_ = wire;
    irq_context_ = context;
  }

  // Moves bytes from the link into the receive FIFO while there is room;
  // true when any came.
  bool ReceiveFromLink();
  // The holding register empties once the link can take a byte again: the
  // transmitter-empty interrupt comes then.
  void ServiceTransmitter();

  std::uint16_t divisor() const { return divisor_; }
  std::uint8_t line_control() const { return lcr_; }
  std::uint8_t modem_control() const { return mcr_; }
  std::uint8_t interrupt_enable() const { return ier_; }
  std::uint8_t fifo_control() const { return fcr_; }

 private:
  std::uint8_t InterruptIdentification() const;
  std::uint8_t ModemStatus();
  // FCR bit 0: the FIFOs are on.
  std::size_t FifoCapacity() const { return (fcr_ & 0x01) ? kFifoSize : 1; }
  // A byte went into the holding register: it is empty again at once when
  // the link takes it, else once the link can take more.
  void NoteTransmitterLoaded();
  void UpdateIrq();

  SerialLink* link_ = nullptr;
  IrqWire irq_wire_ = nullptr;
  void* irq_context_ = nullptr;
  std::deque<std::uint8_t> rx_;  // +0 read: receive buffer / FIFO
  std::uint16_t divisor_ = 12;   // +0/+1 with DLAB: divisor latch
  std::uint8_t ier_ = 0;         // +1: interrupt enable
  std::uint8_t fcr_ = 0;         // +2 write: FIFO control (as written)
  std::uint8_t lcr_ = 0x03;      // +3: line control, bit 7 DLAB
  std::uint8_t mcr_ = 0;         // +4: modem control
  std::uint8_t msr_shown_ = 0;   // +6: the status bits last read, for the deltas
  std::uint8_t scratch_ = 0;     // +7
  bool thre_pending_ = false;    // transmitter-empty interrupt not yet identified
  bool holding_full_ = false;    // a byte waits for the link to take more
  bool link_told_ = false;       // the link has the modem control register's lines
};

}  // namespace platform
