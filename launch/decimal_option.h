// An option's decimal value: digits only, at most nine of them, within a
// range; nothing for any other text.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace launch {

inline std::optional<int> DecimalOption(const std::string& text, long min, long max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < min || value > max) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace launch
