// Telnet on a caller's link: 0xFF doubled on output; commands and option
// negotiations taken out of the input, with a refusal for every option the
// door did not offer; CR NUL and CR LF arrive as CR.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace platform {

class TelnetFilter {
 public:
  static constexpr std::uint8_t kIac = 255, kWill = 251, kWont = 252, kDo = 253, kDont = 254;
  static constexpr std::uint8_t kSb = 250, kSe = 240;
  static constexpr std::uint8_t kEcho = 1, kSuppressGoAhead = 3;

  // What the door says first on a link it answered itself: it echoes, and
  // sends without go-aheads, so a plain client sends each key at once.
  std::string Offer();

  // Feeds one received byte: appends what reaches the door to data, and any
  // answer for the caller to replies.
  void Receive(std::uint8_t byte, std::string& data, std::string& replies);

  static void AppendEscaped(std::string& out, std::uint8_t byte) {
    out += static_cast<char>(byte);
    if (byte == kIac) out += static_cast<char>(kIac);
  }

 private:
  enum class State { kData, kCr, kIac, kOption, kSub, kSubIac };
  void Negotiate(std::uint8_t option, std::string& replies);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  std::set<std::uint8_t> offered_;  // options the door said it WILL do
  std::set<int> answered_;          // verb * 256 + option already refused
};

}  // namespace platform
