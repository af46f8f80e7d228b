/*
 * Builds modem operations out of the UART driver's calls, timed by console pauses and the clock's
 * tick count. The waits poll the carrier between tick changes, so they can finish before their
 * time is up.
 */
#include "comm/modem.h"

#include "comm/uart.h"
#include "platform/dos/console.h"
#include "platform/dos/program_end.h"
#include "platform/dos/spin_wait.h"
#include "platform/pc/clock.h"
#include "session/door_session.h"
#include "session/outcome.h"

namespace comm {
namespace {

// At about 18.2 ticks a second, 180 is roughly ten seconds; DoorHangUp may spend it twice.
constexpr int kHangUpTicks = 180;

void Pause(int milliseconds) {
  platform::TheConsole().Pause(milliseconds);
}

// Waits while the carrier stays, for at most this many tick changes.
void WaitWhileCarrier(int ticks) {
  std::uint16_t noted = platform::TickCount();
  while (ComCarrier() && ticks != 0) {
    std::uint16_t tick = platform::TickCount();
    if (tick != noted) {
      noted = tick;
      --ticks;
    }
    platform::SpinWait();
  }
}

}  // namespace

void ModemSend(std::string_view command) {
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '~') {
      Pause(500);
    } else if (command[i] == '^') {
      // The caret consumes the character after it: ^M sends 77 - 64 = 13, a carriage return. A
      // caret at the end sends nothing.
      if (++i < command.size()) ComPutChar(static_cast<std::uint8_t>(command[i] - 64));
    } else {
      ComPutChar(static_cast<std::uint8_t>(command[i]));
    }
    Pause(50);
  }
}

void DoorHangUp() {
  if (!session::IsRemote()) return;
  ComSetDtr(false);
  WaitWhileCarrier(kHangUpTicks);
  ComSetDtr(true);
  if (!ComCarrier()) return;
  ModemSend(kHangUpCommand);
  WaitWhileCarrier(kHangUpTicks);
}

std::int16_t WaitRemoteChar(std::int16_t seconds) {
  std::uint16_t noted = platform::TickCount();
  auto budget = static_cast<std::int16_t>(seconds * 18);
  for (;;) {
    // The carrier is tested before the ring, so bytes still buffered when it drops are not
    // returned.
    if (!ComCarrier()) {
      session::NoteOutcome(session::Outcome::kHungUp);
      platform::EndProgram(0);
    }
    if (ComCharReady()) return ComGetChar();
    std::uint16_t tick = platform::TickCount();
    if (tick != noted) {
      noted = tick;
      budget = static_cast<std::int16_t>(budget - 1);
      if (budget <= 0) return -1;
    }
    platform::SpinWait();
  }
}

}  // namespace comm
