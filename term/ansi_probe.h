// Whether the caller's terminal understands ANSI, found by asking it for a
// cursor position report.
#pragma once

#include <string_view>

namespace term {

// The request, then four BS, blank, BS triples that erase what a terminal
// without ANSI shows of it.
inline constexpr std::string_view kAnsiProbe = "\x1B[6n\b \b\b \b\b \b\b \b";

// True when the caller's terminal answers the request; always true in a
// local session. The probe goes out through DoorWrite, so the local screen
// carries out its triples too.
bool DetectAnsi();

}  // namespace term
