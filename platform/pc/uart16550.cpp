#include "platform/pc/uart16550.h"

namespace platform {
namespace {

constexpr std::uint8_t kDlab = 0x80;
constexpr std::uint8_t kLsrDataReady = 0x01;
constexpr std::uint8_t kLsrThrEmpty = 0x20;
constexpr std::uint8_t kLsrTransmitterEmpty = 0x40;
constexpr std::uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut2 = 0x08;
constexpr std::uint8_t kMsrCts = 0x10, kMsrDsr = 0x20, kMsrDcd = 0x80;

}  // namespace

void Uart16550::AttachLink(SerialLink* link) {
  link_ = link;
  if (link_) link_->SetModemControl(mcr_ & kMcrDtr, mcr_ & kMcrRts);
  UpdateIrq();
}

std::uint8_t Uart16550::Read(std::uint16_t offset) {
  switch (offset) {
    case 0: {
      if (lcr_ & kDlab) return static_cast<std::uint8_t>(divisor_ & 0xFF);
      if (rx_.empty()) return 0;
      std::uint8_t byte = rx_.front();
      rx_.pop_front();
      UpdateIrq();
      return byte;
    }
    case 1:
      return (lcr_ & kDlab) ? static_cast<std::uint8_t>(divisor_ >> 8) : ier_;
    case 2: {
      std::uint8_t iir = InterruptIdentification();
      if ((iir & 0x0F) == 0x02) {  // identifying it clears the transmitter interrupt
        thre_pending_ = false;
        UpdateIrq();
      }
      return iir;
    }
    case 3:
      return lcr_;
    case 4:
      return mcr_;
    case 5: {
      std::uint8_t lsr = rx_.empty() ? 0 : kLsrDataReady;
      if (!link_ || link_->CanTransmit()) lsr |= kLsrThrEmpty | kLsrTransmitterEmpty;
      return lsr;
    }
    case 6:
      return ModemStatus();
    case 7:
      return scratch_;
    default:
      return 0xFF;
  }
}

void Uart16550::Write(std::uint16_t offset, std::uint8_t value) {
  switch (offset) {
    case 0:
      if (lcr_ & kDlab) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
        if (link_) link_->Configure(divisor_, lcr_);
      } else {
        if (link_) link_->Transmit(value);
        thre_pending_ = true;
      }
      break;
    case 1:
      if (lcr_ & kDlab) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (value << 8));
        if (link_) link_->Configure(divisor_, lcr_);
      } else {
        // Enabling the transmitter interrupt with the holding register empty
        // raises it at once, as on the chip.
        if ((value & 0x02) && !(ier_ & 0x02)) thre_pending_ = true;
        ier_ = value & 0x0F;
      }
      break;
    case 2:
      fcr_ = value & 0xC9;
      if (value & 0x02) rx_.clear();
      if (!(value & 0x01)) {
        while (rx_.size() > 1) rx_.pop_back();
      }
      break;
    case 3:
      lcr_ = value;
      if (link_) link_->Configure(divisor_, lcr_);
      break;
    case 4:
      mcr_ = value & 0x1F;
      if (link_) link_->SetModemControl(mcr_ & kMcrDtr, mcr_ & kMcrRts);
      break;
    case 7:
      scratch_ = value;
      break;
    default:
      break;
  }
  UpdateIrq();
}

std::uint8_t Uart16550::ModemStatus() {
  std::uint8_t status = 0;
  if (link_) {
    if (link_->ClearToSend()) status |= kMsrCts;
    if (link_->Carrier()) status |= kMsrDcd | kMsrDsr;
  }
  // Bits 0, 1 and 3: CTS, DSR and DCD changed since the last read.
  std::uint8_t changed = status ^ msr_shown_;
  std::uint8_t deltas = static_cast<std::uint8_t>(((changed & kMsrCts) ? 0x01 : 0) |
                                                  ((changed & kMsrDsr) ? 0x02 : 0) |
                                                  ((changed & kMsrDcd) ? 0x08 : 0));
  msr_shown_ = status;
  return status | deltas;
}

std::uint8_t Uart16550::InterruptIdentification() const {
  const std::uint8_t fifo_bits = (fcr_ & 0x01) ? 0xC0 : 0x00;
  if ((ier_ & 0x01) && !rx_.empty()) {
    // Below the trigger level the 16550 reports a character time-out (0Ch).
    static constexpr std::size_t kTrigger[4] = {1, 4, 8, 14};
    const bool below = (fcr_ & 0x01) && rx_.size() < kTrigger[fcr_ >> 6];
    return fifo_bits | (below ? 0x0C : 0x04);
  }
  if ((ier_ & 0x02) && thre_pending_) return fifo_bits | 0x02;
  return fifo_bits | 0x01;
}

bool Uart16550::ReceiveFromLink() {
  if (!link_) return false;
  bool received = false;
  while (rx_.size() < FifoCapacity() && link_->InputReady()) {
    rx_.push_back(link_->TakeInput());
    received = true;
  }
  if (received) UpdateIrq();
  return received;
}

void Uart16550::UpdateIrq() {
  const bool level = (mcr_ & kMcrOut2) && (InterruptIdentification() & 0x01) == 0;
  irq_level_ = level;
  if (irq_output_) irq_output_(level);
}

}  // namespace platform
