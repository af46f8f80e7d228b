// The sysop's side's state, one record for the whole run: the shell's and
// chat's. Its reset is an assignment of a fresh record.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/screen_memory.h"

namespace console {

using ScreenImage = std::array<std::uint8_t, platform::kScreenBytes>;

inline constexpr int kSysopColor = 15;
inline constexpr int kCallerColor = 11;

// One side of chat's split screen.
struct ChatSide {
  int color;
  int top, bottom, scroll_row;  // its area, and where typing goes on after a scroll
  int column, row;
  bool operator==(const ChatSide&) const = default;
};
inline constexpr ChatSide kSysopSideAtStart{kSysopColor, 1, 10, 5, 1, 1};
inline constexpr ChatSide kCallerSideAtStart{kCallerColor, 12, 21, 16, 1, 12};

struct ConsoleState {
  // The screen the DOS shell saved.
  ScreenImage ShellScreen{};
  // Chat: running; the whole local screen as it was when chat began; four
  // screen rows (the word wrap uses the first, the scroll all four); the
  // two sides.
  bool InChat = false;
  ScreenImage ChatScreen{};
  std::array<std::uint8_t, 640> ChatRowBuffer{};
  ChatSide sysop_side = kSysopSideAtStart;
  ChatSide caller_side = kCallerSideAtStart;

  bool operator==(const ConsoleState&) const = default;
};

extern ConsoleState Console;

// Back to the state at program load (for tests).
void ResetConsole();

}  // namespace console
