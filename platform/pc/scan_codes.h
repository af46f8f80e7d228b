// The PC keyboard's scan codes of the keys the programs and the sysop's
// display know, as the BIOS gives them after a 0 for a key with no
// character.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint8_t kScanF1 = 0x3B;  // F2 to F10 follow it
inline constexpr std::uint8_t kScanF6 = 0x40, kScanF7 = 0x41, kScanF9 = 0x43, kScanF10 = 0x44;
inline constexpr std::uint8_t kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49;
inline constexpr std::uint8_t kScanLeft = 0x4B, kScanRight = 0x4D, kScanEnd = 0x4F;
inline constexpr std::uint8_t kScanDown = 0x50, kScanPgDn = 0x51, kScanIns = 0x52, kScanDel = 0x53;
inline constexpr std::uint8_t kScanAltD = 0x20;

// Alt plus a letter: the scan code of the letter's key, A to Z.
inline constexpr std::uint8_t kAltLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace platform
