// The product's own words: its name, version and attribution.
#pragma once

namespace door {

inline constexpr const char* kTitle = "Quorvel V1.0";
inline constexpr const char* kAttribution =
    "by the Quorvel developers, a disclaimer door for sysops";
inline constexpr const char* kBanner =
    "Quorvel V1.0 by the Quorvel developers, a disclaimer door for sysops";
inline constexpr const char* kClosingLine =
    "Quorvel v1.00 by the Quorvel developers. Thank you for calling!";
inline constexpr const char* kErrorTitle = "Quorvel. v1.00 by the Quorvel developers";

}  // namespace door
