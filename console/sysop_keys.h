// The sysop's keys: ordinary keys typed on the caller's behalf, extended
// keys as hot keys.
#pragma once

#include <cstdint>

namespace console {

// PC scan codes of the hot keys.
inline constexpr std::uint8_t kScanAltD = 0x20;
inline constexpr std::uint8_t kScanF6 = 0x40;
inline constexpr std::uint8_t kScanF7 = 0x41;
inline constexpr std::uint8_t kScanF9 = 0x43;
inline constexpr std::uint8_t kScanF10 = 0x44;
inline constexpr std::uint8_t kScanHome = 0x47;

// Reads one waiting local key: its character, or 0 for every extended key
// (after acting on the hot keys).
std::uint8_t SysopKey();

}  // namespace console
