#include "comm/uart.h"

#include <algorithm>
#include <array>

#include "platform/dos/break_check.h"
#include "platform/dos/program_end.h"
#include "platform/dos/spin_wait.h"
#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/uart_registers.h"
#include "session/door_session.h"
#include "session/outcome.h"

namespace comm {
namespace {

using namespace platform::uart;

constexpr std::uint8_t kXon = 0x11, kXoff = 0x13;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

struct PortEntry {
  std::uint16_t base;
  std::uint8_t vector;
  std::uint8_t mask;
};
constexpr std::array<PortEntry, 4> kPorts = {{
    {0x3F8, 0x0C, 0x10},
    {0x2F8, 0x0B, 0x08},
    {0x3E8, 0x0C, 0x10},
    {0x2E8, 0x0B, 0x08},
}};

struct Driver {
  bool open = false;
  std::uint16_t base = 0;
  std::uint8_t vector = 0;
  std::uint8_t irq_mask = 0;
  std::uint16_t controller = 0;
  bool second_controller = false;
  platform::InterruptHandler saved_vector = nullptr;
  std::array<std::uint8_t, kRingSize> ring{};
  // Only ComGetChar moves read. The interrupt handler moves write, and so
  // does ComGetChar when it moves held bytes into the room it just made;
  // both run on the one flow, the handler only at the platform's calls.
  std::uint16_t read = 0;
  std::uint16_t write = 0;
  bool xoff_received = false;
  // The ring was full: the receive interrupt is off until there is room.
  bool receive_paused = false;
  // Past a full ring, a few bytes more are taken into a small hold, so an
  // XOFF typed behind them is seen at once; they enter the ring in order.
  std::array<std::uint8_t, 256> hold{};
  std::size_t hold_first = 0, hold_count = 0;
  // Ticks that output has waited since a byte last went out; a stalled
  // caller's output is given up for the rest of the run.
  int stalled_ticks = 0;
  bool stalled = false;
  // Ticks output may still wait in all before the rest is dropped (the
  // door's last words); 0: no such limit.
  int last_words_ticks = 0;
  // DTR, RTS and OUT2 are up as the driver last wrote them: only the
  // driver writes the modem-control register, so a send need not read it.
  bool lines_raised = false;
};

// Three minutes, the inactivity limit: output that makes no progress for so
// long (XOFF held, or a link that takes nothing) is a caller who is gone.
constexpr int kStallTicks = 3 * 60 * 1193182 / 65536;
constexpr std::uint64_t kTickMicros = 65536ull * 1000000 / 1193182;
// About a second: how long the end waits for the caller's line in all.
constexpr int kExitWaitTicks = 18;

void (*output_wait_watch)() = nullptr;

Driver driver;

std::uint8_t In(std::uint16_t reg) {
  return platform::PortIn(static_cast<std::uint16_t>(driver.base + reg));
}
void Out(std::uint16_t reg, std::uint8_t value) {
  platform::PortOut(static_cast<std::uint16_t>(driver.base + reg), value);
}

// Tells the machine when the wait's next limit falls (the byte's budget, the
// stall limit, the last words' bound), so that a wait with nothing to do
// sleeps until then.
void WakeAtTheNextLimit(int* budget) {
  int ticks = kStallTicks - driver.stalled_ticks;
  if (driver.last_words_ticks > 0) ticks = std::min(ticks, driver.last_words_ticks);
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
  if (driver.stalled) return false;
  // As the program ends, what it still sends waits about a second in all
  // for a line that is full for a moment; after a signal, not at all.
  if (platform::ExitStepRunning() && driver.last_words_ticks <= 0)
    driver.last_words_ticks = kExitWaitTicks;
  platform::CheckPendingSignals();
  if (platform::EndRequested()) return false;
  const std::uint16_t tick = platform::TickCount();
  if (tick != noted_tick) {
    const int passed = static_cast<std::uint16_t>(tick - noted_tick);
    noted_tick = tick;
    driver.stalled_ticks += passed;
    if (driver.stalled_ticks >= kStallTicks) {
      driver.stalled = true;
      session::NoteOutcome(session::Outcome::kHungUp);  // a stalled caller is a gone one
      platform::EndProgram(0);
    }
    if (driver.last_words_ticks > 0 && (driver.last_words_ticks -= passed) <= 0) {
      driver.stalled = true;  // the door is ending: what the caller holds back is dropped
      return false;
    }
    if (budget && (*budget -= passed) <= 0) return false;
  }
  if (output_wait_watch) output_wait_watch();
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
  if (driver.open || port < 1 || port > 4) return;
  std::int16_t irq = session::DoorSession.ComIrq;
  if (irq == 2) irq = 9;  // line 2 carries the cascade: an AT wires a card's IRQ 2 to 9
  driver.second_controller = irq > 7;
  driver.controller = driver.second_controller ? 0xA0 : 0x20;
  const PortEntry& entry = kPorts[static_cast<std::size_t>(port - 1)];
  driver.base = entry.base;
  if (irq == 0) {
    driver.vector = entry.vector;
    driver.irq_mask = entry.mask;
  } else {
    driver.vector = static_cast<std::uint8_t>(driver.second_controller ? irq + 0x68 : irq + 8);
    driver.irq_mask = static_cast<std::uint8_t>(1u << (irq % 8));
  }
  In(kData);
  In(kInterruptId);

  platform::DisableInterrupts();
  driver.saved_vector = platform::ReadInterruptVector(driver.vector);
  platform::WriteInterruptVector(driver.vector, ComReceiveInterrupt);
  driver.read = 0;
  driver.write = 0;
  Out(kModemControl, In(kModemControl) | kMcrDtr | kMcrRts | kMcrOut2);
  driver.lines_raised = true;
  Out(kInterruptEnable, kIerReceive);
  const auto mask_port = static_cast<std::uint16_t>(driver.controller + 1);
  platform::PortOut(mask_port,
                    static_cast<std::uint8_t>(platform::PortIn(mask_port) & ~driver.irq_mask));
  platform::EnableInterrupts();

  ComSetFifo(14);
  driver.open = true;
}

void ComClose() {
  if (!driver.open) return;
  driver.open = false;
  driver.lines_raised = false;
  ComSetFifo(0);
  platform::DisableInterrupts();
  const auto mask_port = static_cast<std::uint16_t>(driver.controller + 1);
  platform::PortOut(mask_port,
                    static_cast<std::uint8_t>(platform::PortIn(mask_port) | driver.irq_mask));
  Out(kInterruptEnable, 0x00);
  Out(kModemControl, In(kModemControl) & ~kMcrOut2);
  platform::WriteInterruptVector(driver.vector, driver.saved_vector);
  platform::EnableInterrupts();
  Out(kModemControl, In(kModemControl) & ~kMcrRts);
}

void ComSetParams(std::int32_t rate, std::int16_t data_bits, std::int16_t parity,
                  std::int16_t stop_bits) {
  if (!driver.open) return;
  ComSetRate(rate);
  ComSetFormat(data_bits, parity, stop_bits);
}

void ComSetRate(std::int32_t rate) {
  if (rate == 0 || driver.base == 0) return;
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
      stop_bits > 2 || driver.base == 0) {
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
  if (driver.base == 0) return;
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
  return driver.read != driver.write;
}

std::uint8_t ComGetChar() {
  if (driver.read == driver.write) return 255;
  const std::uint8_t byte = driver.ring[driver.read];
  driver.read = static_cast<std::uint16_t>((driver.read + 1) % kRingSize);
  // The held bytes come first into the room made.
  while (driver.hold_count > 0) {
    const auto next = static_cast<std::uint16_t>((driver.write + 1) % kRingSize);
    if (next == driver.read) break;
    driver.ring[driver.write] = driver.hold[driver.hold_first];
    driver.write = next;
    driver.hold_first = (driver.hold_first + 1) % driver.hold.size();
    --driver.hold_count;
  }
  if (driver.receive_paused && driver.open && driver.hold_count < driver.hold.size()) {
    // Room again: the bytes that waited in the UART come in now.
    driver.receive_paused = false;
    Out(kInterruptEnable, kIerReceive);
  }
  return byte;
}

// With no port open there is no caller, so no carrier; no port is read.
bool ComCarrier() {
  return driver.open && (In(kModemStatus) & kMsrDcd) != 0;
}

void ComSetDtr(bool on) {
  if (driver.base == 0) return;
  const std::uint8_t control = In(kModemControl);
  Out(kModemControl, on ? (control | kMcrDtr) : (control & ~kMcrDtr));
  driver.lines_raised = false;  // the next send looks again
}

namespace {

// ComPutChar's sequence up to the write: the lines raised, CTS, XOFF and the
// transmitter waited for. False when the byte is to be dropped (its budget
// ran out, the caller stalled, the program is ending).
bool ReadyToSend() {
  if (driver.base == 0 || driver.stalled) return false;
  // Every load raises DTR, RTS and OUT2 again; the register is read and
  // written only when the driver itself may have lowered one of them.
  if (!driver.lines_raised) {
    constexpr std::uint8_t kRaised = kMcrDtr | kMcrRts | kMcrOut2;
    if (const std::uint8_t control = In(kModemControl); (control & kRaised) != kRaised)
      Out(kModemControl, control | kRaised);
    driver.lines_raised = true;
  }
  // Most loads find the line ready: no tick is counted for them.
  if ((In(kModemStatus) & kMsrCts) && !driver.xoff_received && (In(kLineStatus) & kLsrThrEmpty)) {
    driver.stalled_ticks = 0;
    return true;
  }
  std::uint16_t noted_tick = platform::TickCount();
  int budget = kSendTickBudget;
  for (;;) {
    if (!WaitForStatus(kModemStatus, kMsrCts, noted_tick, budget)) return false;
    // The caller's XOFF holds output without a budget, but not past the
    // stall limit or the program's end.
    while (driver.xoff_received && (In(kModemStatus) & kMsrDcd)) {
      if (!KeepWaiting(noted_tick, nullptr)) return false;
    }
    if (!WaitForStatus(kLineStatus, kLsrThrEmpty, noted_tick, budget)) return false;
    // An XOFF or a CTS drop that came while the transmitter was waited for
    // holds this load too.
    const std::uint8_t status = In(kModemStatus);
    if ((status & kMsrCts) && !(driver.xoff_received && (status & kMsrDcd))) break;
  }
  driver.stalled_ticks = 0;
  return true;
}

// Writes the bytes to the transmitter with interrupts off, one port write
// for a single byte and a block write (REP OUTSB) for a FIFO load.
void WriteTransmitter(const std::uint8_t* bytes, std::size_t count) {
  platform::DisableInterrupts();
  if (count == 1) {
    Out(kData, bytes[0]);
  } else {
    platform::PortOutBlock(static_cast<std::uint16_t>(driver.base + kData), bytes, count);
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
    if (driver.base == 0 || driver.stalled || platform::EndRequested()) return;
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
      const auto next = static_cast<std::uint16_t>((driver.write + 1) % kRingSize);
      const bool ring_full = next == driver.read;
      if (ring_full && driver.hold_count == driver.hold.size()) {
        // A full ring and hold take nothing more: the bytes wait in the UART
        // (and the link behind it) until ComGetChar makes room, so none is
        // lost and none comes out of order.
        driver.receive_paused = true;
        Out(kInterruptEnable, 0x00);
        break;
      }
      const std::uint8_t byte = In(kData);
      if (byte == kXoff) {
        driver.xoff_received = true;
        break;
      }
      if (byte == kXon) {
        driver.xoff_received = false;
        break;
      }
      driver.xoff_received = false;
      if (ring_full || driver.hold_count > 0) {
        driver.hold[(driver.hold_first + driver.hold_count) % driver.hold.size()] = byte;
        ++driver.hold_count;
        continue;
      }
      driver.ring[driver.write] = byte;
      driver.write = next;
    } while (In(kLineStatus) & kLsrDataReady);
  }
  if (driver.second_controller) platform::PortOut(0xA0, kEndOfInterrupt);
  platform::PortOut(0x20, kEndOfInterrupt);
}

bool ComPortOpen() {
  return driver.open;
}

void ResetComDriver() {
  driver = Driver{};
  output_wait_watch = nullptr;
}

void ComLimitOutputWait(int ticks) {
  driver.last_words_ticks = ticks;
}

void SetOutputWaitWatch(void (*watch)()) {
  output_wait_watch = watch;
}

}  // namespace comm
