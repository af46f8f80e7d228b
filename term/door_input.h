// The door's one way of waiting for a key, with the session's watchdogs,
// and its line editor.
#pragma once

#include <cstdint>
#include <string>

namespace term {

// A key from the sysop (an ordinary key that SysopKey passes on) or a byte
// from the caller. While it waits it keeps the status bar current and ends
// the program on a lost carrier, three minutes without a key, or when the
// caller's time is used up.
std::uint8_t DoorGetKey();
// Whether the key DoorGetKey gave last was typed at the sysop's keyboard
// (a hot key in between may leave the caller's key to come first).
bool LastKeyFromSysop();

// The carrier message at row 23 and the end of the program.
[[noreturn]] void EndForLostCarrier();

// While output waits for a stalled caller: the sysop's F9 and Ctrl-C, and
// the caller's time running out, still end the door (without a message,
// which would wait for the same caller).
void WatchWhileOutputWaits();

// A line of at most max_length characters (80 when 0 or less), echoed to
// both sides, BS erasing, CR ending it.
std::string DoorReadLine(int max_length);

}  // namespace term
