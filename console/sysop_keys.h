// The sysop's keys: ordinary keys typed on the caller's behalf, extended
// keys as hot keys.
#pragma once

#include <cstdint>

namespace console {

// Reads one waiting local key: its character, or 0 for every extended key
// (after acting on the hot keys).
std::uint8_t SysopKey();

}  // namespace console
