#include "platform/pc/uart16550.h"

#include "platform/pc/uart_registers.h"

namespace platform {

using namespace uart;

void Uart16550::AttachLink(SerialLink* link) {
  // The line keeps the modem lines it has until the driver programs them: a
  // power-on MCR of 0 would drop a caller's DTR for a moment.
  link_ = link;
  link_told_ = false;
  UpdateIrq();
}

std::uint8_t Uart16550::Read(std::uint16_t offset) {
  switch (offset) {
    case kData: {
      if (lcr_ & kLcrDlab) return static_cast<std::uint8_t>(divisor_ & 0xFF);
      if (rx_.empty()) return 0;
      std::uint8_t byte = rx_.front();
      rx_.pop_front();
      UpdateIrq();
      return byte;
    }
    case kInterruptEnable:
      return (lcr_ & kLcrDlab) ? static_cast<std::uint8_t>(divisor_ >> 8) : ier_;
    case kInterruptId: {
      std::uint8_t iir = InterruptIdentification();
      // The cause was computed before the flag is cleared, so the driver still sees it. Pending
      // receive data hides the transmitter cause, which then stays pending for a later read.
      if ((iir & kIirIdMask) ==
          kIirTransmitEmpty) {  // identifying it clears the transmitter interrupt
        thre_pending_ = false;
        UpdateIrq();
      }
      return iir;
    }
    case kLineControl:
      return lcr_;
    case kModemControl:
      return mcr_;
    case kLineStatus: {
      std::uint8_t lsr = rx_.empty() ? 0 : kLsrDataReady;
      // With no link the transmitter reads as empty, so a driver polling for room is not held up.
      if (!link_ || link_->CanTransmit()) lsr |= kLsrThrEmpty | kLsrTransmitterEmpty;
      return lsr;
    }
    case kModemStatus:
      return ModemStatus();
    case kScratch:
      return scratch_;
    default:
      return 0xFF;
  }
}

void Uart16550::Write(std::uint16_t offset, std::uint8_t value) {
  switch (offset) {
    case kData:
      if (lcr_ & kLcrDlab) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
      } else {
        if (link_) link_->Transmit(value);
        // Without the transmitter interrupt enabled a byte sent changes no
        // interrupt: the line stays as it is (the common case, every byte),
        // and enabling it looks at the register afresh.
        if (!(ier_ & kIerTransmit)) return;
        NoteTransmitterLoaded();
      }
      break;
    case kInterruptEnable:
      if (lcr_ & kLcrDlab) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (value << 8));
      } else {
        // Enabling the transmitter interrupt with the holding register empty
        // raises it at once, as on the chip; while it is full, once it empties.
        if ((value & kIerTransmit) && !(ier_ & kIerTransmit)) NoteTransmitterLoaded();
        ier_ = value & (kIerReceive | kIerTransmit | kIerLineStatus | kIerModemStatus);
      }
      break;
    case kFifoControl:
      // Turning the FIFOs on or off clears them, as on the chip.
      if ((value ^ fcr_) & kFcrEnable) value |= kFcrClearReceive;
      fcr_ = value & (kFcrTrigger14 | 0x08 | kFcrEnable);  // bit 3: DMA mode
      if (value & kFcrClearReceive) rx_.clear();
      break;
    case kLineControl:
      lcr_ = value;
      // The line takes its rate and format once the latch is closed: a real
      // port would otherwise run for a moment at the old or a half-written
      // divisor.
      if (link_ && !(lcr_ & kLcrDlab)) link_->Configure(divisor_, lcr_);
      break;
    case kModemControl: {
      const std::uint8_t control = value & (kMcrDtr | kMcrRts | kMcrOut1 | kMcrOut2 | kMcrLoop);
      // A driver rewrites the same value before every byte it sends: the
      // line and the interrupt output change only when the value does.
      if (control == mcr_ && link_told_) return;
      mcr_ = control;
      link_told_ = link_ != nullptr;
      if (link_) link_->SetModemControl(mcr_ & kMcrDtr, mcr_ & kMcrRts);
      break;
    }
    case kScratch:
      scratch_ = value;
      break;
    default:
      break;
  }
  UpdateIrq();
}

void Uart16550::WriteBlock(std::uint16_t offset, const std::uint8_t* values, std::size_t count) {
  if (offset != kData || (lcr_ & kLcrDlab) || count == 0) {
    PortDevice::WriteBlock(offset, values, count);
    return;
  }
  if (link_) link_->TransmitBlock(values, count);
  if (!(ier_ & kIerTransmit)) return;
  NoteTransmitterLoaded();
  UpdateIrq();
}

void Uart16550::NoteTransmitterLoaded() {
  const bool empty = !link_ || link_->CanTransmit();
  thre_pending_ = empty;
  holding_full_ = !empty;
}

void Uart16550::ServiceTransmitter() {
  if (!(ier_ & kIerTransmit) || !holding_full_ || (link_ && !link_->CanTransmit())) return;
  holding_full_ = false;
  thre_pending_ = true;
  UpdateIrq();
}

std::uint8_t Uart16550::ModemStatus() {
  std::uint8_t status = 0;
  if (link_) {
    if (link_->ClearToSend()) status |= kMsrCts;
    if (link_->Carrier()) status |= kMsrDcd | kMsrDsr;
  }
  // The deltas: CTS, DSR and DCD changed since the last read.
  std::uint8_t changed = status ^ msr_shown_;
  std::uint8_t deltas = static_cast<std::uint8_t>(((changed & kMsrCts) ? kMsrDeltaCts : 0) |
                                                  ((changed & kMsrDsr) ? kMsrDeltaDsr : 0) |
                                                  ((changed & kMsrDcd) ? kMsrDeltaDcd : 0));
  // Remembering the status makes each delta show once: from 0, CTS and carrier coming up read as
  // BBh, and the next read gives B0h.
  msr_shown_ = status;
  return status | deltas;
}

std::uint8_t Uart16550::InterruptIdentification() const {
  const std::uint8_t fifo_bits = (fcr_ & kFcrEnable) ? kIirFifosOn : 0x00;
  if ((ier_ & kIerReceive) && !rx_.empty()) {
    // Below the trigger level the 16550 reports a character time-out.
    static constexpr std::size_t kTrigger[4] = {1, 4, 8, 14};
    // The top two bits of fcr_ index the table: with 81h the trigger is 8, so 5 waiting bytes give
    // CCh and 8 give C4h.
    const bool below = (fcr_ & kFcrEnable) && rx_.size() < kTrigger[fcr_ >> 6];
    return fifo_bits | (below ? kIirCharacterTimeout : kIirReceiveData);
  }
  if ((ier_ & kIerTransmit) && thre_pending_) return fifo_bits | kIirTransmitEmpty;
  return fifo_bits | kIirNone;
}

bool Uart16550::ReceiveFromLink() {
  if (!link_) return false;
  bool received = false;
  // Bytes beyond the capacity stay in the link, so nothing is overrun; the line is updated once
  // for the batch.
  while (rx_.size() < FifoCapacity() && link_->InputReady()) {
    rx_.push_back(link_->TakeInput());
    received = true;
  }
  if (received) UpdateIrq();
  return received;
}

void Uart16550::UpdateIrq() {
  const bool level = (mcr_ & kMcrOut2) && (InterruptIdentification() & kIirNone) == 0;
  if (irq_wire_) irq_wire_(irq_context_, level);
}

}  // namespace platform
