#pragma once

#include <string_view>

namespace session {

// The exit code of a door that could not start, so the board can tell.
inline constexpr int kStartupErrorExitCode = 1;

// A start-up error: two BELs and the message line on the local console
// only, then the end of the program with exit code 1.
[[noreturn]] void StartupError(std::string_view message);

}  // namespace session
