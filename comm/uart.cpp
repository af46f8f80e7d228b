#include "comm/uart.h"

#include <algorithm>
#include <array>

#include "comm/comm_state.h"
#include "platform/dos/break_check.h"
#include "platform/dos/program_end.h"
#include "platform/dos/spin_wait.h"
#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/pc_wiring.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/uart_registers.h"
#include "session/door_session.h"
#include "session/outcome.h"

namespace comm {
namespace {

using namespace platform::uart;

constexpr std::uint8_t kXon = 0x11, kXoff = 0x13;
// Three minutes, the inactivity limit: output that makes no progress for so
// long (XOFF held, or a link that takes nothing) is a caller who is gone.
constexpr int kStallTicks = 3 * 60 * 1193182 / 65536;
constexpr std::uint64_t kTickMicros = 65536ull * 1000000 / 1193182;
// About a second: how long the end waits for the caller's line in all.
constexpr int kExitWaitTicks = 18;

std::uint8_t In(std::uint16_t reg) {
  return platform::PortIn(static_cast<std::uint16_t>(ComDriver.base + reg));
}
void Out(std::uint16_t reg, std::uint8_t value) {
  platform::PortOut(static_cast<std::uint16_t>(ComDriver.base + reg), value);
}

// Tells the machine when the wait's next limit falls (the byte's budget, the
// stall limit, the last words' bound), so that a wait with nothing to do
// sleeps until then.
void WakeAtTheNextLimit(int* budget) {
  int ticks = kStallTicks - ComDriver.stalled_ticks;
  if (ComDriver.last_words_ticks > 0) ticks = std::min(ticks, ComDriver.last_words_ticks);
  if (budget) ticks = std::min(ticks, *budget);
  const std::uint64_t now = platform::TheClock().MonotonicMicros();
  platform::WakeBy(now + static_cast<std::uint64_t>(std::max(ticks, 1)) * kTickMicros);
}

// One pass of a wait for the caller's side, counting the ticks that passed
// against the byte's budget (when it has one) and the stall limit. False
// when the wait must end: the budget is used up, the caller has stalled
// (the door then ends as on a lost carrier), or the program is ending
// anyway. Between passes the machine sleeps until a device has news or the
// next limit falls.
bool KeepWaiting(std::uint16_t& noted_tick, int* budget) {
  if (ComDriver.stalled) return false;
  // As the program ends, what it still sends waits about a second in all
  // for a line that is full for a moment; after a signal, not at all.
  if (platform::ExitStepRunning() && ComDriver.last_words_ticks <= 0)
    ComDriver.last_words_ticks = kExitWaitTicks;
  platform::CheckPendingSignals();
  if (platform::EndRequested()) return false;
  const std::uint16_t tick = platform::TickCount();
  if (tick != noted_tick) {
    const int passed = static_cast<std::uint16_t>(tick - noted_tick);
    noted_tick = tick;
    ComDriver.stalled_ticks += passed;
    if (ComDriver.stalled_ticks >= kStallTicks) {
      ComDriver.stalled = true;
      session::NoteOutcome(session::Outcome::kHungUp);  // a stalled caller is a gone one
      platform::EndProgram(0);
    }
    if (ComDriver.last_words_ticks > 0 && (ComDriver.last_words_ticks -= passed) <= 0) {
      ComDriver.stalled = true;  // the door is ending: what the caller holds back is dropped
      return false;
    }
    if (budget && (*budget -= passed) <= 0) return false;
  }
  if (ComDriver.output_wait_watch) ComDriver.output_wait_watch();
  WakeAtTheNextLimit(budget);
  platform::SpinWait();
  return true;
}

// Waits for a modem or line status bit; false when the wait ends without it.
bool WaitForStatus(std::uint16_t reg, std::uint8_t bit, std::uint16_t& noted_tick, int& budget) {
  while ((In(reg) & bit) == 0) {
    if (!KeepWaiting(noted_tick, &budget)) return false;
  }
  return true;
}

}  // namespace

void ComOpen(std::int16_t port) {
  if (ComDriver.open || port < 1 || port > 4) return;
  const std::size_t index = static_cast<std::size_t>(port - 1);
  const int irq = session::DoorSession.ComIrq != 0 ? session::DoorSession.ComIrq
                                                   : platform::kComStandardIrq[index];
  ComDriver.second_controller = platform::OnTheSlavePic(irq);
  ComDriver.controller = platform::PicPortOf(irq);
  ComDriver.base = platform::kComBase[index];
  ComDriver.vector = platform::VectorOf(irq);
  ComDriver.irq_mask = platform::MaskBitOf(irq);
  In(kData);
  In(kInterruptId);

  platform::DisableInterrupts();
  ComDriver.saved_vector = platform::ReadInterruptVector(ComDriver.vector);
  platform::WriteInterruptVector(ComDriver.vector, ComReceiveInterrupt);
  ComDriver.read = 0;
  ComDriver.write = 0;
  Out(kModemControl, In(kModemControl) | kMcrDtr | kMcrRts | kMcrOut2);
  ComDriver.lines_raised = true;
  Out(kInterruptEnable, kIerReceive);
  const auto mask_port = static_cast<std::uint16_t>(ComDriver.controller + 1);
  platform::PortOut(mask_port,
                    static_cast<std::uint8_t>(platform::PortIn(mask_port) & ~ComDriver.irq_mask));
  platform::EnableInterrupts();

  ComSetFifo(14);
  ComDriver.open = true;
}

void ComClose() {
  if (!ComDriver.open) return;
  ComDriver.open = false;
  ComDriver.lines_raised = false;
  ComSetFifo(0);
  platform::DisableInterrupts();
  const auto mask_port = static_cast<std::uint16_t>(ComDriver.controller + 1);
  platform::PortOut(mask_port,
                    static_cast<std::uint8_t>(platform::PortIn(mask_port) | ComDriver.irq_mask));
  Out(kInterruptEnable, 0x00);
  Out(kModemControl, In(kModemControl) & ~kMcrOut2);
  platform::WriteInterruptVector(ComDriver.vector, ComDriver.saved_vector);
  platform::EnableInterrupts();
  Out(kModemControl, In(kModemControl) & ~kMcrRts);
}

void ComSetParams(std::int32_t rate, std::int16_t data_bits, std::int16_t parity,
                  std::int16_t stop_bits) {
  if (!ComDriver.open) return;
  ComSetRate(rate);
  ComSetFormat(data_bits, parity, stop_bits);
}

void ComSetRate(std::int32_t rate) {
  if (rate == 0 || ComDriver.base == 0) return;
  const std::int32_t divisor = 115200 / rate;
  platform::DisableInterrupts();
  const std::uint8_t line_control = In(kLineControl);
  Out(kLineControl, line_control | kLcrDlab);
  Out(kDivisorLow, static_cast<std::uint8_t>(divisor & 0xFF));
  Out(kDivisorHigh, static_cast<std::uint8_t>((divisor >> 8) & 0xFF));
  Out(kLineControl, line_control);
  platform::EnableInterrupts();
}

void ComSetFormat(std::int16_t data_bits, std::int16_t parity, std::int16_t stop_bits) {
  if (data_bits < 5 || data_bits > 8 || parity < 0 || parity > 2 || stop_bits < 1 ||
      stop_bits > 2 || ComDriver.base == 0) {
    return;
  }
  auto value = static_cast<std::uint8_t>(data_bits - 5);
  if (stop_bits == 2) value |= kLcrTwoStopBits;
  if (parity == 2) value |= kLcrParity;  // odd
  if (parity == 1) value |= kLcrParity | kLcrEvenParity;
  platform::DisableInterrupts();
  Out(kLineControl, value);
  platform::EnableInterrupts();
}

void ComSetFifo(std::uint16_t trigger_level) {
  if (ComDriver.base == 0) return;
  std::uint8_t value = 0x00;
  switch (trigger_level) {
    case 1:
      value = kFcrEnable | kFcrTrigger1;
      break;
    case 4:
      value = kFcrEnable | kFcrTrigger4;
      break;
    case 8:
      value = kFcrEnable | kFcrTrigger8;
      break;
    case 14:
      value = kFcrEnable | kFcrTrigger14;
      break;
    default:
      break;
  }
  Out(kFifoControl, value);
}

bool ComCharReady() {
  return ComDriver.read != ComDriver.write;
}

std::uint8_t ComGetChar() {
  if (ComDriver.read == ComDriver.write) return 255;
  const std::uint8_t byte = ComDriver.ring[ComDriver.read];
  ComDriver.read = static_cast<std::uint16_t>((ComDriver.read + 1) % kRingSize);
  // The held bytes come first into the room made.
  while (ComDriver.hold_count > 0) {
    const auto next = static_cast<std::uint16_t>((ComDriver.write + 1) % kRingSize);
    if (next == ComDriver.read) break;
    ComDriver.ring[ComDriver.write] = ComDriver.hold[ComDriver.hold_first];
    ComDriver.write = next;
    ComDriver.hold_first = (ComDriver.hold_first + 1) % ComDriver.hold.size();
    --ComDriver.hold_count;
  }
  if (ComDriver.receive_paused && ComDriver.open && ComDriver.hold_count < ComDriver.hold.size()) {
    // Room again: the bytes that waited in the UART come in now.
    ComDriver.receive_paused = false;
    Out(kInterruptEnable, kIerReceive);
  }
  return byte;
}

// With no port open there is no caller, so no carrier; no port is read.
bool ComCarrier() {
  return ComDriver.open && (In(kModemStatus) & kMsrDcd) != 0;
}

void ComSetDtr(bool on) {
  if (ComDriver.base == 0) return;
  const std::uint8_t control = In(kModemControl);
  Out(kModemControl, on ? (control | kMcrDtr) : (control & ~kMcrDtr));
  ComDriver.lines_raised = false;  // the next send looks again
}

namespace {

// ComPutChar's sequence up to the write: the lines raised, CTS, XOFF and the
// transmitter waited for. False when the byte is to be dropped (its budget
// ran out, the caller stalled, the program is ending).
bool ReadyToSend() {
  if (ComDriver.base == 0 || ComDriver.stalled) return false;
  // Every load raises DTR, RTS and OUT2 again; the register is read and
  // written only when the driver itself may have lowered one of them.
  if (!ComDriver.lines_raised) {
    constexpr std::uint8_t kRaised = kMcrDtr | kMcrRts | kMcrOut2;
    if (const std::uint8_t control = In(kModemControl); (control & kRaised) != kRaised)
      Out(kModemControl, control | kRaised);
    ComDriver.lines_raised = true;
  }
  // Most loads find the line ready: no tick is counted for them.
  if ((In(kModemStatus) & kMsrCts) && !ComDriver.xoff_received &&
      (In(kLineStatus) & kLsrThrEmpty)) {
    ComDriver.stalled_ticks = 0;
    return true;
  }
  std::uint16_t noted_tick = platform::TickCount();
  int budget = kSendTickBudget;
  for (;;) {
    if (!WaitForStatus(kModemStatus, kMsrCts, noted_tick, budget)) return false;
    // The caller's XOFF holds output without a budget, but not past the
    // stall limit or the program's end.
    while (ComDriver.xoff_received && (In(kModemStatus) & kMsrDcd)) {
      if (!KeepWaiting(noted_tick, nullptr)) return false;
    }
    if (!WaitForStatus(kLineStatus, kLsrThrEmpty, noted_tick, budget)) return false;
    // An XOFF or a CTS drop that came while the transmitter was waited for
    // holds this load too.
    const std::uint8_t status = In(kModemStatus);
    if ((status & kMsrCts) && !(ComDriver.xoff_received && (status & kMsrDcd))) break;
  }
  ComDriver.stalled_ticks = 0;
  return true;
}

// Writes the bytes to the transmitter with interrupts off, one port write
// for a single byte and a block write (REP OUTSB) for a FIFO load.
void WriteTransmitter(const std::uint8_t* bytes, std::size_t count) {
  platform::DisableInterrupts();
  if (count == 1) {
    Out(kData, bytes[0]);
  } else {
    platform::PortOutBlock(static_cast<std::uint16_t>(ComDriver.base + kData), bytes, count);
  }
  platform::EnableInterrupts();
}

}  // namespace

void ComPutChar(std::uint8_t byte) {
  if (ReadyToSend()) WriteTransmitter(&byte, 1);
}

// A run of bytes as a 16550 driver fills its transmit FIFO: ComPutChar's
// sequence once per load (the lines raised, CTS, XOFF and the transmitter
// waited for), then the load of up to 16 bytes in one block write.
void ComSendString(std::string_view text) {
  constexpr std::size_t kFifoLoad = 16;
  while (!text.empty()) {
    if (ComDriver.base == 0 || ComDriver.stalled || platform::EndRequested()) return;
    if (!ReadyToSend()) {
      // As the program ends, a string that cannot go is dropped whole: the
      // caller never gets the tail of an escape sequence alone.
      if (platform::ExitStepRunning()) return;
      text.remove_prefix(1);  // dropped: the next byte waits on its own
      continue;
    }
    const std::size_t load = std::min(kFifoLoad, text.size());
    WriteTransmitter(reinterpret_cast<const std::uint8_t*>(text.data()), load);
    text.remove_prefix(load);
  }
  // A moment for the machine to service the links (once a tick): what was
  // sent goes on its way, an XOFF or a hang-up is seen.
  platform::TickCount();
}

void ComReceiveInterrupt() {
  if ((In(kInterruptId) & kIirCauseMask) == kIirReceiveData) {
    do {
      const auto next = static_cast<std::uint16_t>((ComDriver.write + 1) % kRingSize);
      const bool ring_full = next == ComDriver.read;
      if (ring_full && ComDriver.hold_count == ComDriver.hold.size()) {
        // A full ring and hold take nothing more: the bytes wait in the UART
        // (and the link behind it) until ComGetChar makes room, so none is
        // lost and none comes out of order.
        ComDriver.receive_paused = true;
        Out(kInterruptEnable, 0x00);
        break;
      }
      const std::uint8_t byte = In(kData);
      if (byte == kXoff) {
        ComDriver.xoff_received = true;
        break;
      }
      if (byte == kXon) {
        ComDriver.xoff_received = false;
        break;
      }
      ComDriver.xoff_received = false;
      if (ring_full || ComDriver.hold_count > 0) {
        ComDriver.hold[(ComDriver.hold_first + ComDriver.hold_count) % ComDriver.hold.size()] =
            byte;
        ++ComDriver.hold_count;
        continue;
      }
      ComDriver.ring[ComDriver.write] = byte;
      ComDriver.write = next;
    } while (In(kLineStatus) & kLsrDataReady);
  }
  if (ComDriver.second_controller)
    platform::PortOut(platform::kSlavePicPort, platform::kPicEndOfInterrupt);
  platform::PortOut(platform::kMasterPicPort, platform::kPicEndOfInterrupt);
}

bool ComPortOpen() {
  return ComDriver.open;
}

void ComLimitOutputWait(int ticks) {
  ComDriver.last_words_ticks = ticks;
}

void SetOutputWaitWatch(void (*watch)()) {
  ComDriver.output_wait_watch = watch;
}

}  // namespace comm
