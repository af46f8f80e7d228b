/*
 * Runs the sysop's terminal through ncurses. Open takes /dev/tty, sets the curses modes and colour
 * pairs, and returns a display that owns the streams and the screen. Show draws the PC's screen
 * memory, skipping rows that already stand there, and keeps a pointer to it; a resize and Resume
 * draw from that pointer again, so the memory must outlive them. PollKey hands out keys that
 * DecodeNextKey has turned into PC codes. Suspend and Resume bracket another program's turn on the
 * terminal, and Close ends the drawing.
 */
#include "platform/host/ncurses_display.h"

#define NCURSES_WIDECHAR 1
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/unique_fd.h"
#include "platform/pc/cp437.h"
#include "platform/pc/pc_colors.h"
#include "platform/pc/scan_codes.h"

namespace platform {
namespace {

// PC colour number to curses colour number.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Has to run before newterm, as ncurses takes its character encoding from the locale. The fallback
// changes LC_CTYPE alone.
void ChooseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Function keys count up from F1: KEY_F(3) gives kExtendedKey + kScanF1 + 2. A key with no case
// here, such as F11, gives -1 and DecodeNextKey drops it.
int ExtendedKeyFor(int curses_key) {
  if (curses_key >= KEY_F(1) && curses_key <= KEY_F(10)) {
    return kExtendedKey + kScanF1 + (curses_key - KEY_F(1));
  }
  switch (curses_key) {
    case KEY_HOME:
      return kExtendedKey + kScanHome;
    case KEY_END:
      return kExtendedKey + kScanEnd;
    case KEY_UP:
      return kExtendedKey + kScanUp;
    case KEY_DOWN:
      return kExtendedKey + kScanDown;
    case KEY_LEFT:
      return kExtendedKey + kScanLeft;
    case KEY_RIGHT:
      return kExtendedKey + kScanRight;
    case KEY_PPAGE:
      return kExtendedKey + kScanPgUp;
    case KEY_NPAGE:
      return kExtendedKey + kScanPgDn;
    case KEY_IC:
      return kExtendedKey + kScanIns;
    case KEY_DC:
      return kExtendedKey + kScanDel;
    case KEY_BACKSPACE:
      return 8;
    case KEY_ENTER:
      return '\r';
    default:
      return -1;
  }
}

}  // namespace

// How the terminal shows the PC's 16 colors.
enum class ColorMode {
  kSixteen,  // 16 foregrounds, 8 backgrounds: 128 pairs
  kEight,    // 8 and 8 (the Linux console, screen, xterm): bright through bold
  kNone,     // no colour: what has a background shows in reverse video
};

struct NcursesDisplay::Terminal {
  FILE* in = nullptr;
  FILE* out = nullptr;
  SCREEN* screen = nullptr;
  int fd = -1;
  ColorMode colors = ColorMode::kNone;
  bool size_told = false;  // the terminal was said to be too small
};

namespace {

// The pair of a PC foreground and background. With eight colours pair 0,
// the terminal's own default, is light grey on black, the PC's usual text.
short PairFor(ColorMode mode, int fg, int bg) {
  if (mode == ColorMode::kSixteen) return static_cast<short>(1 + bg * 16 + fg);
  // Bright is dropped here and DrawRow adds it as bold. The XOR puts light grey at 0: foreground 7
  // on 0 gives pair 0, red (4) on blue (1) gives 8 + 3 = 11.
  return static_cast<short>(bg * 8 + ((fg & 7) ^ 7));
}

void InitPairs(ColorMode mode) {
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < (mode == ColorMode::kSixteen ? 16 : 8); ++fg) {
      const short pair = PairFor(mode, fg, bg);
      // curses keeps pair 0 for the terminal's default colours; only foreground 7 on black with
      // eight colours lands there.
      if (pair == 0) continue;
      init_pair(pair, static_cast<short>(kCursesColor[fg & 7] + (fg & 8)), kCursesColor[bg]);
    }
  }
}

}  // namespace

std::unique_ptr<NcursesDisplay> NcursesDisplay::Open(void (*on_break)()) {
  UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty.valid()) return nullptr;
  ChooseUtf8Locale();
  auto terminal = std::make_unique<Terminal>();
  terminal->fd = tty.get();
  UniqueFd out(fcntl(tty.get(), F_DUPFD_CLOEXEC, 0));
  // Each stream owns its descriptor once it is open.
  terminal->in = fdopen(tty.get(), "r");
  if (terminal->in) tty.release();
  terminal->out = out.valid() ? fdopen(out.get(), "w") : nullptr;
  if (terminal->out) out.release();
  if (terminal->in == nullptr || terminal->out == nullptr) {
    if (terminal->in) fclose(terminal->in);
    if (terminal->out) fclose(terminal->out);
    return nullptr;
  }
  // After ESC, ncurses waits this many milliseconds for the rest of a function key's sequence; its
  // default of a second would make a lone ESC sluggish.
  set_escdelay(50);
  terminal->screen = newterm(nullptr, terminal->out, terminal->in);
  if (terminal->screen == nullptr) {
    fclose(terminal->in);
    fclose(terminal->out);
    return nullptr;
  }
  set_term(terminal->screen);
  // Raw mode delivers Ctrl-C as character 3 instead of a signal, which DecodeNextKey relies on;
  // nodelay makes a read with nothing typed return ERR at once.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    // PairFor reaches 1 + 7 * 16 + 15 = 128 here and leaves pair 0 unused, hence 129 pairs; with
    // eight colours the pairs run from 0 to 63.
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      terminal->colors = ColorMode::kSixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      terminal->colors = ColorMode::kEight;
    }
    if (terminal->colors != ColorMode::kNone) InitPairs(terminal->colors);
  }
  std::unique_ptr<NcursesDisplay> display(new NcursesDisplay());
  display->terminal_ = std::move(terminal);
  display->on_break_ = on_break;
  return display;
}

NcursesDisplay::~NcursesDisplay() {
  if (!closed_ && terminal_) {
    endwin();
  }
  if (terminal_) {
    if (terminal_->screen) delscreen(terminal_->screen);
    fclose(terminal_->in);
    fclose(terminal_->out);
  }
}

// An empty result means nothing typed, but also a key that was dropped or dealt with here, such as
// a resize or Ctrl-C.
std::optional<int> NcursesDisplay::DecodeNextKey() {
  wint_t wch = 0;
  int kind = wget_wch(stdscr, &wch);
  if (kind == ERR) return std::nullopt;
  if (kind == KEY_CODE_YES) {
    if (wch == KEY_RESIZE) {
      if (last_screen_) {
        werase(stdscr);
        clearok(curscr, TRUE);
        ForgetDrawnRows();
        terminal_->size_told = false;
        Show(*last_screen_, last_column_, last_row_, last_cursor_visible_);
      }
      return std::nullopt;
    }
    int key = ExtendedKeyFor(static_cast<int>(wch));
    if (key < 0) return std::nullopt;
    return key;
  }
  if (wch == 3) {  // Ctrl-C: the PC's Ctrl-Break
    if (on_break_) on_break_();
    return std::nullopt;
  }
  if (wch == 27) {
    // ESC and a letter at once is an Alt-letter; ESC alone stays ESC.
    wint_t next = 0;
    // Waits at most 30 ms for a second character. This replaces the no-wait mode, so nodelay must
    // set it again below or each later poll could wait as long.
    wtimeout(stdscr, 30);
    int next_kind = wget_wch(stdscr, &next);
    nodelay(stdscr, TRUE);
    if (next_kind == OK && ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
      int letter = static_cast<int>((next | 0x20) - 'a');
      return kExtendedKey + kAltLetterScan[letter];
    }
    if (next_kind != ERR) unget_wch(static_cast<wchar_t>(next));
    return 27;
  }
  if (wch == 127) return 8;  // the Backspace key of most terminals
  if (wch == '\n') return '\r';
  return UnicodeToCp437(static_cast<char32_t>(wch));
}

std::optional<int> NcursesDisplay::PollKey() {
  if (keys_.empty()) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t now_ns = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    // An empty read starts a pause in which polls return without asking curses, so a tight polling
    // loop stays cheap. A key found does not start it, so keys typed ahead follow without delay.
    if (now_ns - last_empty_read_ns_ < kReadIntervalNs) return std::nullopt;
    if (std::optional<int> key = DecodeNextKey()) {
      keys_.push_back(*key);
    } else {
      last_empty_read_ns_ = now_ns;
    }
  }
  if (keys_.empty()) return std::nullopt;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void NcursesDisplay::WaitForKey(int timeout_ms) {
  if (!keys_.empty()) return;
  pollfd p{terminal_->fd, POLLIN, 0};
  ::poll(&p, 1, timeout_ms);
}

void NcursesDisplay::Show(const ScreenMemory& screen, int column, int row, bool cursor_visible) {
  last_screen_ = &screen;
  last_column_ = column;
  last_row_ = row;
  last_cursor_visible_ = cursor_visible;
  if (closed_) return;
  // Which screen row each terminal row shows. A terminal of 25 rows or more
  // shows the screen whole, centred; a shorter one keeps the status bar
  // (rows 24 and 25) at its foot and, above it, the rows around the cursor.
  const int columns = std::min(COLS, kScreenColumns);
  const int left = COLS > kScreenColumns ? (COLS - kScreenColumns) / 2 : 0;
  int shown[kScreenRows];
  int shown_rows = 0;
  int top = 0;
  if (LINES >= kScreenRows) {
    top = (LINES - kScreenRows) / 2;
    for (int y = 1; y <= kScreenRows; ++y) shown[shown_rows++] = y;
  } else if (LINES > 2) {
    const int body = LINES - 2;
    int first = 1;
    // Keeps the cursor on the last body line without running into the status bar. With 20 lines
    // body is 18: cursor row 21 gives first 4 (rows 4 to 21), row 24 gives min(7, 6) = 6 (rows 6
    // to 23).
    if (row > body) first = std::min(row - body + 1, kScreenRows - 2 - body + 1);
    for (int y = first; y < first + body; ++y) shown[shown_rows++] = y;
    shown[shown_rows++] = kScreenRows - 1;
    shown[shown_rows++] = kScreenRows;
  } else {
    for (int y = 1; y <= LINES; ++y) shown[shown_rows++] = y;
  }
  int cursor_line = -1;
  for (int line = 0; line < shown_rows; ++line) {
    const int y = shown[line];
    if (y == row) cursor_line = line;
    const int offset = ScreenMemory::Offset(1, y);
    // drawn_ is indexed by screen row, not terminal line, so equal bytes are not enough: when the
    // view shifts, an unchanged row must still be drawn on its new line.
    if (drawn_row_of_line_[line] == y &&
        std::memcmp(&drawn_[offset], &screen.bytes[offset], kScreenColumns * 2) == 0)
      continue;
    DrawRow(screen, line, y, top, left, columns);
    std::memcpy(&drawn_[offset], &screen.bytes[offset], kScreenColumns * 2);
    drawn_row_of_line_[line] = y;
  }
  if ((COLS < kScreenColumns || LINES < kScreenRows - 1) && !terminal_->size_told) {
    // Said once, here only: the caller never sees the sysop's screen.
    terminal_->size_told = true;
    const std::string note = "Quorvel wants an 80x25 terminal; this one is " +
                             std::to_string(COLS) + "x" + std::to_string(LINES) + ".";
    mvwaddnstr(stdscr, 0, 0, note.c_str(), COLS);
    drawn_row_of_line_[0] = 0;  // the note goes at the next draw
  }
  curs_set(cursor_visible ? 1 : 0);
  if (column <= columns && cursor_line >= 0) wmove(stdscr, top + cursor_line, left + column - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void NcursesDisplay::DrawRow(const ScreenMemory& screen, int line, int y, int top, int left,
                             int columns) {
  const ColorMode mode = terminal_->colors;
  for (int x = 1; x <= columns; ++x) {
    // Low four bits foreground, next three background, top bit blink. 0x1F is foreground 15 on 1:
    // pair 32 with sixteen colours, pair 8 and bold with eight.
    std::uint8_t attr = screen.Attr(x, y);
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 7;
    attr_t attrs = A_NORMAL;
    if (mode != ColorMode::kSixteen && (fg & 8)) attrs |= A_BOLD;
    if (attr & 0x80) attrs |= A_BLINK;
    if (mode == ColorMode::kNone && bg != 0) attrs |= A_REVERSE;  // the bar, the answer field
    const short pair = mode == ColorMode::kNone ? 0 : PairFor(mode, fg, bg);
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(screen.Char(x, y))), 0};
    cchar_t cell;
    setcchar(&cell, glyph, attrs, pair, nullptr);
    mvwadd_wch(stdscr, top + line, left + x - 1, &cell);
  }
}

int NcursesDisplay::Descriptor() const {
  return terminal_->fd;
}

void NcursesDisplay::Beep() {
  if (!closed_) beep();
}

void NcursesDisplay::Suspend() {
  if (closed_) return;
  // The terminal must be back in its ordinary mode before plain text goes to it. With the cursor
  // on row 1 nothing is printed.
  endwin();
  // What the door wrote above the cursor ("Type EXIT ...") stays in view
  // above the program that now has the terminal.
  if (last_screen_) PrintScreenToTerminal(*last_screen_, last_row_ - 1);
}

void NcursesDisplay::Resume() {
  if (closed_) return;
  // Puts back the curses terminal modes. The other program wrote without curses knowing, so both
  // curses' picture of the screen and the display's own record are dropped to force a full
  // repaint.
  reset_prog_mode();
  clearok(curscr, TRUE);
  ForgetDrawnRows();
  if (last_screen_) Show(*last_screen_, last_column_, last_row_, last_cursor_visible_);
}

void NcursesDisplay::Close(const ScreenMemory& screen) {
  if (closed_) return;
  // Comes before closed_ is set, as Show draws nothing afterwards. The streams stay open for the
  // print below; the destructor closes them.
  Show(screen, last_column_, last_row_, last_cursor_visible_);
  endwin();
  closed_ = true;
  PrintScreenToTerminal(screen, kScreenRows);
}

void NcursesDisplay::PrintScreenToTerminal(const ScreenMemory& screen, int up_to_row) {
  // The rows that hold anything but blanks on black, in their colors.
  int last_row = 0;
  for (int y = 1; y <= up_to_row; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      if (screen.Char(x, y) != ' ' || (screen.Attr(x, y) & 0x70) != 0) last_row = y;
    }
  }
  std::string out;
  for (int y = 1; y <= last_row; ++y) {
    // Trailing blanks on black are cut, whatever their foreground; a blank with a coloured
    // background stays, as it shows.
    int end = kScreenColumns;
    while (end > 0 && screen.Char(end, y) == ' ' && (screen.Attr(end, y) & 0x70) == 0) --end;
    // No attribute is -1, so each row that prints a character begins with its own colour codes,
    // which the reset ending the row before had cleared.
    int shown_attr = -1;
    for (int x = 1; x <= end; ++x) {
      int attr = screen.Attr(x, y);
      if (attr != shown_attr) {
        AppendSgr(out, static_cast<std::uint8_t>(attr));
        shown_attr = attr;
      }
      AppendUtf8(out, Cp437ToUnicode(screen.Char(x, y)));
    }
    out += "\x1b[0m\r\n";
  }
  fputs(out.c_str(), terminal_->out);
  fflush(terminal_->out);
}

}  // namespace platform
