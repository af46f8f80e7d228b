// Output's and input's state, one record for the whole run: the local
// emulator's pending sequence and saved cursor, where the last key came
// from, the buffer lines go out from. ResetTerm puts a fresh record in its
// place (for tests).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace term {

inline constexpr std::size_t kMaxPendingSequence = 255;

// The pending sequence: ESC, "[", parameter characters. Its length is the
// state: 0 Idle, 1 Escape, 2 Bracket, more Parameters.
struct LocalEmulator {
  std::array<std::uint8_t, kMaxPendingSequence> pending{};
  std::size_t length = 0;
  int saved_column = 1;
  int saved_row = 1;
  bool operator==(const LocalEmulator&) const = default;
};

struct TermState {
  LocalEmulator emulator;
  bool last_key_from_sysop = false;
  // One buffer for every line sent: a long file costs no allocation a line.
  std::string line_to_send;
  bool operator==(const TermState&) const = default;
};

extern TermState Term;

void ResetTerm();

}  // namespace term
