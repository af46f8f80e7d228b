// The PC's 80 x 25 text memory: cells of a character and an attribute, row
// by row, two bytes each. The console writes it; the display mirrors it.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenBytes = kScreenColumns * kScreenRows * 2;

inline constexpr std::uint16_t kColorTextSegment = 0xB800;
inline constexpr std::uint16_t kMonoTextSegment = 0xB000;

// Where the door looks for the text memory; B000h on a monochrome adapter.
inline std::uint16_t VideoSegment = kColorTextSegment;

struct ScreenMemory {
  std::array<std::uint8_t, kScreenBytes> bytes{};
  // Bumped on every change, so a display redraws only what is new.
  std::uint64_t generation = 0;

  // Byte offset of the cell in this column and row, both counted from 1.
  static constexpr int Offset(int column, int row) { return (row - 1) * 160 + (column - 1) * 2; }

  std::uint8_t Char(int column, int row) const { return bytes[Offset(column, row)]; }
  std::uint8_t Attr(int column, int row) const { return bytes[Offset(column, row) + 1]; }
  void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    const int at = Offset(column, row);
    // A cell written again as it was (the status bar at every key) is no
    // change: the display is not redrawn for it.
    if (bytes[at] == ch && bytes[at + 1] == attr) return;
    bytes[at] = ch;
    bytes[at + 1] = attr;
    ++generation;
  }
};

}  // namespace platform
