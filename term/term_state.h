// Output's and input's state, one record for the whole run: the local
// emulator's pending sequence and saved cursor, where the last key came
// from, the buffer lines go out from, the status bar's mode and last draw.
// ResetTerm puts a fresh record in its place (for tests).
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

// What the status bar's last full draw showed, so an unchanged bar is not
// drawn again at every key: the values it was made of, and its two rows as
// they came out.
struct DrawnBar {
  bool valid = false;
  bool help = false;
  std::string name, title;
  int minutes_on = 0, security = 0, minutes_allowed = 0;
  std::int32_t rate = 0;
  std::array<std::uint8_t, 2 * 160> cells{};
  bool operator==(const DrawnBar&) const = default;
};

struct TermState {
  LocalEmulator emulator;
  bool last_key_from_sysop = false;
  // One buffer for every line sent: a long file costs no allocation a line.
  std::string line_to_send;
  // The status bar: the help layout shown; the cursor's shape before the
  // first draw hid it (-1: not read yet); the last draw.
  bool HelpMode = false;
  std::int32_t SavedCursorShape = -1;
  DrawnBar drawn;
  bool operator==(const TermState&) const = default;
};

extern TermState Term;

void ResetTerm();

}  // namespace term
