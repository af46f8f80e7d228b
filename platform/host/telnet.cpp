/*
 * Runs each byte from the caller through a state machine whose state lasts between calls, so a
 * command split across two reads is still recognised. Plain bytes go to data, while a verb waits
 * in verb_ until its option byte lets Negotiate decide whether a refusal goes to replies. Offer
 * must run before the caller's answers are fed in, or a DO for echo would be refused.
 */
#include "platform/host/telnet.h"

namespace platform {
namespace {

std::string Command(std::uint8_t verb, std::uint8_t option) {
  return std::string{static_cast<char>(TelnetFilter::kIac), static_cast<char>(verb),
                     static_cast<char>(option)};
}

}  // namespace

std::string TelnetFilter::Offer() {
  offered_ = {kEcho, kSuppressGoAhead};
  return Command(kWill, kEcho) + Command(kWill, kSuppressGoAhead) + Command(kDo, kSuppressGoAhead);
}

void TelnetFilter::Negotiate(std::uint8_t option, std::string& replies) {
  const int key = verb_ * 256 + option;
  if (verb_ == kDo && offered_.count(option)) return;        // agreed to what we offered
  if (verb_ == kWill && option == kSuppressGoAhead) return;  // we asked for it
  if (verb_ == kWont || verb_ == kDont) return;              // nothing to refuse
  // A second DO 24 gets no answer: its key, 253 * 256 + 24 = 64792, is already in the set.
  if (!answered_.insert(key).second) return;                 // refuse each once
  replies += Command(verb_ == kDo ? kWont : kDont, option);
}

void TelnetFilter::Receive(std::uint8_t byte, std::string& data, std::string& replies) {
  switch (state_) {
    case State::kCr:
      state_ = State::kData;
      // Any other byte falls through and is handled as usual, so an IAC right after a CR still
      // starts a command.
      if (byte == 0 || byte == '\n') return;  // CR NUL and CR LF are one CR
      [[fallthrough]];
    case State::kData:
      if (byte == kIac) {
        state_ = State::kIac;
      } else {
        data += static_cast<char>(byte);
        if (byte == '\r') state_ = State::kCr;
      }
      return;
    case State::kIac:
      if (byte == kIac) {
        data += static_cast<char>(kIac);
        state_ = State::kData;
      } else if (byte >= kWill && byte <= kDont) {
        verb_ = byte;
        state_ = State::kOption;
      } else if (byte == kSb) {
        state_ = State::kSub;
      } else {
        state_ = State::kData;  // a two-byte command: NOP, GA, AYT and the like
      }
      return;
    case State::kOption:
      Negotiate(byte, replies);
      state_ = State::kData;
      return;
    case State::kSub:
      if (byte == kIac) state_ = State::kSubIac;
      return;
    case State::kSubIac:
      // A doubled IAC is data within the subnegotiation, so only IAC SE ends it.
      state_ = byte == kSe ? State::kData : State::kSub;
      return;
  }
}

}  // namespace platform
