#pragma once

#include <string_view>

namespace session {

// A start-up error: two BELs and the message line on the local console
// only, then the end of the program with exit code 0.
[[noreturn]] void StartupError(std::string_view message);

}  // namespace session
