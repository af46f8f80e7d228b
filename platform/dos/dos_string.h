// The programs' strings: bytes of code page 437, at most 255 of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kMaxStringLength = 255;

// A string as an assignment stores it: cut at 255 characters.
inline std::string Cut255(std::string_view text) {
  return std::string(text.substr(0, kMaxStringLength));
}

}  // namespace platform
