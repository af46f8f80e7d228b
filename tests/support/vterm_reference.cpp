/*
 * Drives libvterm with code page 437 bytes, translated to UTF-8 on the way in, and turns its cells
 * back into PC glyphs and attribute bytes. The prefix search runs a terminal of its own alongside
 * the stream: it checks each text byte, line control or sequence against the current cursor, and
 * feeds it only if it's in the common subset. The cursor is therefore always the one from just
 * before the piece being judged.
 */
#include "support/vterm_reference.h"

#include <vterm.h>

#include <optional>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/pc_colors.h"

namespace testing_support {
namespace {

// ANSI and PC colour numbers swap red and blue: ANSI red is 1, PC red is 4. Indexes 8 to 15 are
// the bright set and get the intensity bit; a colour outside the 16 gives the fallback.
int PcColor(const VTermColor& color, int fallback) {
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 8)
    return platform::kPcColorAnsiSwap[color.indexed.idx];
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16)
    return platform::kPcColorAnsiSwap[color.indexed.idx - 8] | 8;
  return fallback;
}

bool IsText(std::uint8_t b) {
  return (b >= 0x20 && b != 0x7F);
}

struct Sequence {
  std::vector<std::string> params;  // as written, possibly empty
  char final = 0;
  bool private_marker = false;
  std::size_t length = 0;  // bytes, ESC included
};

// An ESC [ sequence at the front of text; nullopt when it is not one (or is
// unfinished).
std::optional<Sequence> ParseSequence(std::string_view text) {
  if (text.size() < 3 || text[0] != 0x1B || text[1] != '[') return std::nullopt;
  Sequence seq;
  std::size_t i = 2;
  if (text[i] == '?') {
    seq.private_marker = true;
    ++i;
  }
  std::string current;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if ((c >= '0' && c <= '9')) {
      current += c;
    } else if (c == ';') {
      seq.params.push_back(current);
      current.clear();
    } else {
      // A lone empty parameter is dropped, but one beside a semicolon is kept: ESC [m gives none,
      // ESC [5;H gives "5" and "".
      if (!current.empty() || !seq.params.empty()) seq.params.push_back(current);
      seq.final = c;
      seq.length = i + 1;
      return seq;
    }
  }
  return std::nullopt;
}

// A missing parameter counts as 1, one written empty as 0, which callers reject. Six digits at
// most are converted, so std::stoi can't overflow.
int Count(const Sequence& seq) {
  if (seq.params.empty()) return 1;
  return seq.params[0].empty() ? 0 : std::stoi(seq.params[0].substr(0, 6));
}

bool ColorParamsSupported(const Sequence& seq) {
  if (seq.params.empty()) return false;
  for (const std::string& p : seq.params) {
    if (p.empty() || p.size() > 2) return false;
    int v = std::stoi(p);
    if (!(v == 0 || v == 1 || v == 5 || (v >= 30 && v <= 37) || (v >= 40 && v <= 47))) return false;
  }
  return true;
}

}  // namespace

VtermReference::VtermReference(int rows, int columns, Kind kind)
    : rows_(rows), columns_(columns), kind_(kind) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  state_ = vterm_obtain_state(vterm_);
  vterm_screen_reset(screen_, 1);
}

// The screen and state belong to the VTerm and are freed with it.
VtermReference::~VtermReference() {
  vterm_free(vterm_);
}

void VtermReference::Feed(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b >= 0x80) {
      platform::AppendUtf8(out, platform::Cp437ToUnicode(b));
      continue;
    }
    if (kind_ == Kind::kXterm) {
      out += static_cast<char>(b);
      continue;
    }
    if (b == 0x0C) {  // an ANSI-BBS terminal clears its screen on FF
      out += "\x1B[2J\x1B[H";
      continue;
    }
    out += static_cast<char>(b);
    // ESC is already in out, so the rest of the clear and a home follow, and i skips the three
    // bytes after ESC. The match needs all four bytes in one call; a clear split over two calls
    // wouldn't home the cursor.
    if (b == 0x1B && bytes.substr(i, 4) == "\x1B[2J") {
      out += "[2J\x1B[H";
      i += 3;
    }
  }
  vterm_input_write(vterm_, out.data(), out.size());
}

PcCell VtermReference::Cell(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  int fg = PcColor(cell.fg, 7);
  // The background keeps three bits because bit 7 of the attribute means blink. Bold yellow on
  // blue gives 14 and 1, so 0x1E.
  int bg = PcColor(cell.bg, 0) & 7;
  if (cell.attrs.bold) fg |= 8;
  std::uint8_t attr = static_cast<std::uint8_t>(bg << 4 | fg | (cell.attrs.blink ? 0x80 : 0));
  // libvterm marks an empty cell with a zero character, which reads back as a space.
  return PcCell{cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]), attr};
}

int VtermReference::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col + 1;
}

int VtermReference::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row + 1;
}

std::size_t CommonAnsiPrefix(std::string_view stream, int rows, int columns) {
  VtermReference vt(rows, columns);
  bool glyph_waits = false;     // a glyph was just written in the last column
  std::size_t before_wait = 0;  // where the stream stood before that glyph
  std::size_t i = 0;
  while (i < stream.size()) {
    auto b = static_cast<std::uint8_t>(stream[i]);
    if (IsText(b)) {
      // After a glyph in the last column libvterm's cursor stays there, so the column alone can't
      // tell a pending wrap from a free cell. With 80 columns the 80th x sets before_wait to 79;
      // the next glyph wraps and ends the wait.
      const bool enters_wait = !glyph_waits && vt.CursorColumn() == columns;
      if (enters_wait) before_wait = i;
      glyph_waits = enters_wait;
      vt.Feed(stream.substr(i, 1));
      ++i;
      continue;
    }
    std::size_t length = 1;
    if (b == 0x1B) {
      std::optional<Sequence> seq = ParseSequence(stream.substr(i));
      if (!seq || seq->private_marker) break;
      const int column = vt.CursorColumn(), row = vt.CursorRow();
      bool ok = false;
      switch (seq->final) {
        case 'm':
          ok = ColorParamsSupported(*seq);
          break;
        case 'A':
          ok = Count(*seq) >= 1 && row - Count(*seq) >= 1;
          break;
        case 'B':
          ok = Count(*seq) >= 1 && row + Count(*seq) <= rows;
          break;
        case 'C':
          // At column 3 of 80, ESC [99C would reach 102, so the prefix ends before it.
          ok = Count(*seq) >= 1 && column + Count(*seq) <= columns;
          break;
        case 'D':
          ok = Count(*seq) >= 1 && column - Count(*seq) >= 1;
          break;
        case 'H': {
          int r = seq->params.empty() ? 1 : Count(*seq);
          int c =
              seq->params.size() < 2 ? 1 : (seq->params[1].empty() ? 0 : std::stoi(seq->params[1]));
          ok = seq->params.size() <= 2 && r >= 1 && r <= rows && c >= 1 && c <= columns;
          break;
        }
        case 'J':
          ok = seq->params.size() == 1 && seq->params[0] == "2";
          break;
        case 'K':
          ok = seq->params.empty();
          break;
        default:
          ok = false;
      }
      // This break leaves the while loop, unlike those in the switch. Only a colour change may
      // pass while a glyph waits.
      if (!ok || (glyph_waits && seq->final != 'm')) break;
      length = seq->length;
    } else if (b == '\r' || b == '\n') {
      if (glyph_waits) break;
    } else {
      break;
    }
    vt.Feed(stream.substr(i, length));
    i += length;
  }
  // Colour changes fed during the wait are cut along with the waiting glyph.
  return glyph_waits ? before_wait : i;
}

}  // namespace testing_support
