/*
 * Writes a snapshot of DoorSession as text, in a fixed order of fields. The number and boolean
 * forms of Field turn their value into a string and pass it to the string form, the one place
 * where a line is put together and its value converted from code page 437.
 */
#include "session/session_report.h"

#include "platform/pc/cp437.h"
#include "session/door_session.h"

namespace session {
namespace {

void Field(std::string& out, const char* name, const std::string& value) {
  out += name;
  out += '=';
  out += platform::Cp437ToUtf8(value);
  out += '\n';
}

void Field(std::string& out, const char* name, long value) {
  Field(out, name, std::to_string(value));
}

void Field(std::string& out, const char* name, bool value) {
  // The explicit std::string is needed: a plain const char* converts to bool before it converts to
  // std::string, so this overload would call itself without end.
  Field(out, name, std::string(value ? "true" : "false"));
}

}  // namespace

std::string SessionReport() {
  const DoorSessionRecord& s = DoorSession;
  std::string out;
  Field(out, "UserName", s.UserName);
  Field(out, "FirstName", s.FirstName);
  Field(out, "Location", s.Location);
  Field(out, "PhoneNumber", s.PhoneNumber);
  Field(out, "AnsiGraphics", s.AnsiGraphics);
  // The cast selects the long overload; a narrower integer converts equally well to long and to
  // bool, which makes the call ambiguous.
  Field(out, "SecurityLevel", static_cast<long>(s.SecurityLevel));
  Field(out, "BaudRate", static_cast<long>(s.BaudRate));
  Field(out, "MinutesAllowed", static_cast<long>(s.MinutesAllowed));
  Field(out, "BbsName", s.BbsName);
  Field(out, "SysopName", s.SysopName);
  Field(out, "LockedBaud", static_cast<long>(s.LockedBaud));
  Field(out, "DropPath", s.DropPath);
  Field(out, "UserAlias", s.UserAlias);
  Field(out, "ErrorCorrected", s.ErrorCorrected);
  Field(out, "NodeNumber", static_cast<long>(s.NodeNumber));
  Field(out, "ComIrq", static_cast<long>(s.ComIrq));
  Field(out, "ComPort", static_cast<long>(s.ComPort));
  return out;
}

}  // namespace session
