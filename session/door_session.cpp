/*
 * Holds the record of the current call and works out its minutes used and left from it.
 */
#include "session/door_session.h"

#include <algorithm>

#include "platform/pc/clock.h"

namespace session {

DoorSessionRecord DoorSession;

void ResetDoorSession() {
  DoorSession = DoorSessionRecord{};
}

std::int16_t MinutesOn() {
  if (DoorSession.LogonMonotonicMicros != 0) {
    const std::uint64_t elapsed =
        platform::TheClock().MonotonicMicros() - DoorSession.LogonMonotonicMicros;
    // The cap comes before the narrowing cast, which could otherwise turn a very long session
    // negative. 150 seconds count as 2 minutes.
    return static_cast<std::int16_t>(std::min<std::uint64_t>(elapsed / 60000000u, 32767));
  }
  platform::TimeOfDay now = platform::TheClock().Now();
  std::int32_t start = DoorSession.LogonTime.Hour * 3600 + DoorSession.LogonTime.Minute * 60 +
                       DoorSession.LogonTime.Second;
  std::int32_t seconds = platform::SecondsSinceMidnight(now);
  // Logon at 23:50:00 is 85800 and 00:05:00 is 300: 900 seconds across midnight, 15 minutes.
  return static_cast<std::int16_t>(platform::SecondsFromTo(start, seconds) / 60);
}

std::int16_t MinutesLeft() {
  return static_cast<std::int16_t>(DoorSession.MinutesAllowed - MinutesOn());
}

}  // namespace session
