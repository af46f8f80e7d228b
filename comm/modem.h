// Modem control above the UART driver: commands with timed pauses, the
// hang-up, a timed read of the caller's next byte.
#pragma once

#include <cstdint>
#include <string_view>

namespace comm {

inline constexpr std::string_view kHangUpCommand = "~~~+++~~~ATH0^M";

// Sends a command: "~" pauses 500 ms, "^X" sends X minus 64, and every
// character is followed by 50 ms.
void ModemSend(std::string_view command);
// Drops DTR and, if the carrier stays, sends the modem's hang-up command.
// Does nothing in a local session.
void DoorHangUp();
// The next byte from the caller, or -1 when none comes within the seconds;
// ends the program when the carrier is gone.
std::int16_t WaitRemoteChar(std::int16_t seconds);

}  // namespace comm
