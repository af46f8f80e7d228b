#include "term/door_input.h"

#include <algorithm>

#include "comm/uart.h"
#include "console/sysop_keys.h"
#include "platform/dos/console.h"
#include "platform/dos/multitasker.h"
#include "platform/dos/program_end.h"
#include "platform/pc/clock.h"
#include "platform/pc/scan_codes.h"
#include "session/door_session.h"
#include "session/outcome.h"
#include "term/door_output.h"
#include "term/status_bar.h"
#include "term/term_state.h"

namespace term {
namespace {

constexpr int kWatchdogPeriods = 3;

std::int32_t SecondsNow() {
  return platform::SecondsSinceMidnight(platform::TheClock().Now());
}

std::int32_t SecondsSince(std::int32_t start) {
  return platform::SecondsFromTo(start, SecondsNow());
}

// About a second of ticks: how long a watchdog's message may wait for a
// caller who holds output back.
constexpr int kLastWordsTicks = 18;

[[noreturn]] void EndSession(const char* message, bool pause) {
  comm::ComLimitOutputWait(kLastWordsTicks);
  DoorGotoXY(1, 23);
  DoorColor(14, 0);
  DoorWriteLn("");
  DoorWriteLn(message);
  if (pause) platform::TheConsole().Pause(1000);
  platform::EndProgram(0);
}

// Tells the machine when the caller's time runs out, so a wait sleeps no
// longer.
void WakeForTheTimeLimit() {
  const session::DoorSessionRecord& s = session::DoorSession;
  if (s.LogonMonotonicMicros != 0 && s.MinutesAllowed > 0) {
    platform::WakeBy(s.LogonMonotonicMicros +
                     static_cast<std::uint64_t>(s.MinutesAllowed) * 60000000u);
  }
}

// Tells the machine when the wait's next watchdog is due (the inactivity
// period's end, the time limit), so an idle door sleeps until then.
void WakeForTheWatchdogs(std::int32_t period_start) {
  const std::uint64_t now = platform::TheClock().MonotonicMicros();
  const std::int32_t period_left = 61 - SecondsSince(period_start);
  platform::WakeBy(now + static_cast<std::uint64_t>(std::max(period_left, 0)) * 1000000u);
  WakeForTheTimeLimit();
}

}  // namespace

void EndForLostCarrier() {
  session::NoteOutcome(session::Outcome::kHungUp);
  EndSession("Loss of Carrier Detected!  Returning to BBS!", false);
}

bool LastKeyFromSysop() {
  return Term.last_key_from_sysop;
}

void WatchWhileOutputWaits() {
  // Ctrl-C at the sysop's terminal shows here as a pending break.
  if (platform::TheConsole().TakeExtendedKey(platform::kScanF9)) {
    session::NoteOutcome(session::Outcome::kSysopQuit);
    platform::EndProgram(0);
  }
  if (session::IsRemote()) {
    if (session::MinutesLeft() < 1) {
      session::NoteOutcome(session::Outcome::kTimeUp);
      platform::EndProgram(0);
    }
    WakeForTheTimeLimit();
  }
}

std::uint8_t DoorGetKey() {
  platform::Console& local = platform::TheConsole();
  const bool remote = session::IsRemote();
  for (;;) {
    std::int32_t period_start = SecondsNow();
    term::DrawStatusBar(false);
    int periods = 0;
    // What the caller sent before hanging up is still an answer.
    if (remote && !comm::ComCharReady() && !comm::ComCarrier()) EndForLostCarrier();

    while (!local.KeyPressed() && !(remote && comm::ComCharReady())) {
      if (SecondsSince(period_start) > 60) {
        term::DrawStatusBar(false);
        period_start = SecondsNow();
        if (++periods == kWatchdogPeriods) {
          session::NoteOutcome(session::Outcome::kInactive);
          EndSession("Keyboard input time has expired!", true);
        }
      }
      if (session::MinutesLeft() < 1) {
        session::NoteOutcome(session::Outcome::kTimeUp);
        EndSession("Sorry, your time has expired!", true);
      }
      // A caller who hangs up at a prompt is noticed at once, not only when
      // the inactivity limit runs out.
      if (remote && !comm::ComCarrier()) EndForLostCarrier();
      if (platform::MultitaskerKind != platform::kNoMultitasker) {
        WakeForTheWatchdogs(period_start);
        platform::ReleaseTimeSlice();
      }
    }

    if (local.KeyPressed()) {
      if (std::uint8_t key = console::SysopKey(); key != 0) {
        Term.last_key_from_sysop = true;
        return key;
      }
      continue;
    }
    Term.last_key_from_sysop = false;
    return comm::ComGetChar();
  }
}

std::string DoorReadLine(int max_length) {
  if (max_length <= 0) max_length = 80;
  std::string line;
  for (;;) {
    std::uint8_t key = DoorGetKey();
    if (key == 8) {
      if (!line.empty()) {
        line.pop_back();
        DoorWrite("\b");
      }
    } else if (key == '\r') {
      DoorWriteLn("");
      return line;
    } else if (static_cast<int>(line.size()) < max_length && line.size() < 255) {
      line += static_cast<char>(key);
      DoorWrite(std::string_view(&line.back(), 1));
    }
  }
}

}  // namespace term
