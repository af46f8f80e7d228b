// The door's one record of the current call.
#pragma once

#include <cstdint>
#include <string>

namespace session {

struct LogonTimeOfDay {
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  bool operator==(const LogonTimeOfDay&) const = default;
};

struct DoorSessionRecord {
  std::string UserName;
  std::string FirstName;
  std::string DoorTitle;
  std::string Location;
  std::string PhoneNumber;
  bool AnsiGraphics = true;
  std::int16_t SecurityLevel = 0;
  std::int32_t BaudRate = 0;  // 0: a local session
  std::int16_t MinutesAllowed = 60;
  std::string BbsName;
  std::string SysopName;
  std::int32_t LockedBaud = 0;
  std::string DropPath;
  std::string UserAlias;
  bool ErrorCorrected = false;
  std::int16_t NodeNumber = 1;
  std::int16_t ComIrq = 0;   // 0: the port's standard line
  std::int16_t ComPort = 0;  // 1 to 4; anything else: no port
  LogonTimeOfDay LogonTime;
  // The monotonic clock at logon, so that a clock set back or forward (the
  // end of summer time, a time server's step) moves no minute; 0 when only
  // LogonTime is known.
  std::uint64_t LogonMonotonicMicros = 0;
  bool operator==(const DoorSessionRecord&) const = default;
};

extern DoorSessionRecord DoorSession;

// A remote session: a caller on the serial port (BaudRate not 0).
inline bool IsRemote() {
  return DoorSession.BaudRate != 0;
}

// Back to the values at program load (for tests that run several sessions).
void ResetDoorSession();

// Whole minutes since logon: by the monotonic clock when the start was
// noted on it, else since LogonTime, across midnight.
std::int16_t MinutesOn();
// MinutesAllowed minus MinutesOn; may be zero or negative.
std::int16_t MinutesLeft();

}  // namespace session
