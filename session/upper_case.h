#pragma once

#include <string>
#include <string_view>

namespace session {

// A copy with the letters a to z made capitals; every other byte unchanged.
inline std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace session
