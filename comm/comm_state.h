// The serial driver's state, one record for the whole run; its reset is an
// assignment of a fresh record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "comm/uart.h"
#include "platform/pc/interrupts.h"

namespace comm {

struct ComDriverState {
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
  // Runs at every pass of a wait for the caller (SetOutputWaitWatch).
  void (*output_wait_watch)() = nullptr;

  bool operator==(const ComDriverState&) const = default;
};

extern ComDriverState ComDriver;

// Back to the state at program load (for tests).
void ResetComm();

}  // namespace comm
