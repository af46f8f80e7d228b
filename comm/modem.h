// Modem control above the UART driver: commands with timed pauses, the
// hang-up, and the probe of the caller's terminal for ANSI.
#pragma once

#include <cstdint>
#include <string_view>

namespace comm {

inline constexpr std::string_view kHangUpCommand = "~~~+++~~~ATH0^M";
inline constexpr std::string_view kAnsiProbe = "\x1B[6n\b \b\b \b\b \b\b \b";

// Sends a command: "~" pauses 500 ms, "^X" sends X minus 64, and every
// character is followed by 50 ms.
void ModemSend(std::string_view command);
// Drops DTR and, if the carrier stays, sends the modem's hang-up command.
// Does nothing in a local session.
void DoorHangUp();
// The next byte from the caller, or -1 when none comes within the seconds;
// ends the program when the carrier is gone.
std::int16_t WaitRemoteChar(std::int16_t seconds);
// True when the caller's terminal answers a cursor position request;
// always true in a local session.
bool DetectAnsi();

}  // namespace comm
