#include "term/local_ansi.h"

#include <array>

#include "platform/dos/console.h"
#include "platform/pc/pc_colors.h"
#include "term/ansi_color.h"
#include "term/term_state.h"

namespace term {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::size_t kMaxPending = kMaxPendingSequence;

platform::Console& Screen() {
  return platform::TheConsole();
}

bool IsDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

void MoveBy(int columns, int rows) {
  platform::Console& console = Screen();
  console.GotoXY(console.WhereX() + columns, console.WhereY() + rows);
}

// Reads the parameters of a finished sequence from the front, as the
// commands ask for them.
class ParameterText {
 public:
  ParameterText(const std::uint8_t* text, std::size_t length) : text_(text), length_(length) {}

  // The run of digits at the front; 0 when there is none.
  int Take() {
    long value = 0;
    while (pos_ < length_ && IsDigit(text_[pos_])) {
      if (value < 1000000) value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    return static_cast<int>(value);
  }
  bool NextIs(std::uint8_t c) const { return pos_ < length_ && text_[pos_] == c; }
  bool NextIsDigit() const { return pos_ < length_ && IsDigit(text_[pos_]); }
  void Skip() { ++pos_; }

 private:
  const std::uint8_t* text_;
  std::size_t length_;
  std::size_t pos_ = 0;
};

// One parameter of a colour change, on the attribute so far.
std::uint8_t ApplyGraphicRendition(std::uint8_t attr, int parameter) {
  if (parameter == 0) {
    attr = 0x07;
  } else if (parameter == 1) {
    attr |= 0x08;
  } else if (parameter == 5) {
    attr |= 0x80;
  } else if (parameter >= 30 && parameter <= 37) {
    attr = static_cast<std::uint8_t>((attr & 0xF8) | platform::kPcColorAnsiSwap[parameter - 30]);
  } else if (parameter >= 40 && parameter <= 47) {
    attr = static_cast<std::uint8_t>((attr & 0x8F) |
                                     (platform::kPcColorAnsiSwap[parameter - 40] << 4));
  }
  return attr;
}

// What each final byte does: alone (ESC "[" final) and after parameters;
// a null action drops the sequence. Only a colour change acts on a screen
// nobody sees: the rest moves and clears what is not looked at.
struct FinalAction {
  std::uint8_t final;
  void (*alone)(platform::Console& console);
  void (*with_parameters)(platform::Console& console, ParameterText& params);
};

void GotoRowColumn(platform::Console& console, ParameterText& params) {
  const int row = params.Take();
  if (!params.NextIs(';')) {
    console.GotoXY(1, row);
  } else {
    params.Skip();
    if (params.NextIsDigit()) console.GotoXY(params.Take(), row);
  }
}

void SetGraphicRendition(platform::Console& console, ParameterText& params) {
  std::uint8_t attr = ApplyGraphicRendition(console.Attribute(), params.Take());
  while (params.NextIs(';')) {
    params.Skip();
    attr = ApplyGraphicRendition(attr, params.Take());
  }
  console.SetAttribute(attr);
}

using Console = platform::Console;
using Params = ParameterText;
constexpr FinalAction kFinals[] = {
    {'A', [](Console&) { MoveBy(0, -1); }, [](Console&, Params& p) { MoveBy(0, -p.Take()); }},
    {'B', [](Console&) { MoveBy(0, 1); }, [](Console&, Params& p) { MoveBy(0, p.Take()); }},
    {'C', [](Console&) { MoveBy(1, 0); }, [](Console&, Params& p) { MoveBy(p.Take(), 0); }},
    {'D', [](Console&) { MoveBy(-1, 0); }, [](Console&, Params& p) { MoveBy(-p.Take(), 0); }},
    {'H', [](Console& c) { c.GotoXY(1, 1); }, GotoRowColumn},
    {'F', [](Console& c) { c.GotoXY(1, 1); }, GotoRowColumn},
    {'J', nullptr,
     [](Console& c, Params& p) {
       if (p.Take() == 2) c.ClearWindow();
     }},
    {'K', [](Console& c) { c.ClearToEndOfLine(); }, nullptr},
    {'m', nullptr, SetGraphicRendition},
    {'s',
     [](Console& c) {
       Term.emulator.saved_column = c.WhereX();
       Term.emulator.saved_row = c.WhereY();
     },
     nullptr},
    {'u', [](Console& c) { c.GotoXY(Term.emulator.saved_column, Term.emulator.saved_row); },
     nullptr},
};

// The table by final byte, for a lookup at every sequence.
constexpr std::array<FinalAction, 128> kFinalsByByte = [] {
  std::array<FinalAction, 128> by_byte{};
  for (const FinalAction& action : kFinals) by_byte[action.final] = action;
  return by_byte;
}();

const FinalAction& ActionOf(std::uint8_t final) {
  static constexpr FinalAction kNone{};
  return final < kFinalsByByte.size() ? kFinalsByByte[final] : kNone;
}

// A finished sequence with parameters: the text after ESC "[" and the final.
void RunParameterSequence(ParameterText params, std::uint8_t final) {
  platform::Console& console = Screen();
  const FinalAction& action = ActionOf(final);
  if (!action.with_parameters || (final != 'm' && !console.Seen())) return;
  action.with_parameters(console, params);
}

void Idle(std::uint8_t ch) {
  if (ch == kEsc) {
    Term.emulator.pending[0] = kEsc;
    Term.emulator.length = 1;
    return;
  }
  platform::Console& console = Screen();
  switch (ch) {
    case 0:
      return;
    case 8:
    case 127:
      if (console.WhereX() > 1) console.WriteString("\b \b");
      return;
    case 9:
      do {
        console.WriteChar(' ');
      } while (console.WhereX() % 8 != 1);
      return;
    case 12:
      console.ClearWindow();
      return;
    default:
      console.WriteChar(ch);
  }
}

void Escape(std::uint8_t ch) {
  if (ch == '[') {
    Term.emulator.pending[1] = '[';
    Term.emulator.length = 2;
    return;
  }
  platform::Console& console = Screen();
  console.WriteChar(kEsc);
  if (ch == kEsc) return;  // the new ESC stays pending
  console.WriteChar(ch);
  Term.emulator.length = 0;
}

void Bracket(std::uint8_t ch) {
  if (IsDigit(ch)) {
    Term.emulator.pending[2] = ch;
    Term.emulator.length = 3;
    return;
  }
  Term.emulator.length = 0;
  platform::Console& console = Screen();
  const FinalAction& action = ActionOf(ch);
  if (action.alone && console.Seen()) action.alone(console);
}

void Parameters(std::uint8_t ch) {
  if (IsDigit(ch) || ch == ';') {
    if (Term.emulator.length < kMaxPending) Term.emulator.pending[Term.emulator.length++] = ch;
    return;
  }
  std::size_t length = Term.emulator.length;
  Term.emulator.length = 0;
  RunParameterSequence(ParameterText(Term.emulator.pending.data() + 2, length - 2), ch);
}

}  // namespace

void LocalAnsiChar(std::uint8_t ch) {
  switch (Term.emulator.length) {
    case 0:
      Idle(ch);
      break;
    case 1:
      Escape(ch);
      break;
    case 2:
      Bracket(ch);
      break;
    default:
      Parameters(ch);
      break;
  }
}

namespace {

// A whole sequence at the front of the text, for a screen nobody sees: the
// bytes it takes (0 when it is not whole there, or too long for the pending
// text: the states then take it byte by byte). Only a colour change acts;
// every other sequence moves or clears what nobody sees.
std::size_t UnseenSequence(std::string_view text) {
  if (text.size() < 3 || text[1] != '[') return 0;
  if (!IsDigit(static_cast<std::uint8_t>(text[2]))) return 3;  // a final alone: dropped
  std::size_t end = 3;
  while (end < text.size() && (IsDigit(static_cast<std::uint8_t>(text[end])) || text[end] == ';'))
    ++end;
  if (end == text.size() || end > kMaxPending) return 0;
  if (text[end] == 'm') {
    RunParameterSequence(
        ParameterText(reinterpret_cast<const std::uint8_t*>(text.data()) + 2, end - 2), 'm');
  }
  return end + 1;
}

}  // namespace

void LocalAnsiWrite(std::string_view text) {
  if (!Screen().Seen()) {
    // Nobody sees the local screen (a headless door): of the text only the
    // escape sequences are followed, for the colour the door reads back and
    // sends the caller again; the rest only places glyphs, and is passed over.
    while (!text.empty()) {
      if (Term.emulator.length == 0) {
        const std::size_t escape = text.find(static_cast<char>(kEsc));
        if (escape == std::string_view::npos) return;
        text.remove_prefix(escape);
        if (const std::size_t taken = UnseenSequence(text); taken != 0) {
          text.remove_prefix(taken);
          continue;
        }
      }
      LocalAnsiChar(static_cast<std::uint8_t>(text.front()));
      text.remove_prefix(1);
    }
    return;
  }
  for (char c : text) LocalAnsiChar(static_cast<std::uint8_t>(c));
}

void LocalColor(int foreground, int background) {
  const auto attribute = static_cast<std::uint8_t>(background * 16 | foreground);
  // Between sequences the colour code sets exactly this attribute; inside
  // one it joins the pending text, so it goes through the parser.
  if (Term.emulator.length == 0) {
    Screen().SetAttribute(attribute);
  } else {
    LocalAnsiWrite(AnsiColorCode(attribute));
  }
}

AnsiState LocalAnsiState() {
  switch (Term.emulator.length) {
    case 0:
      return AnsiState::kIdle;
    case 1:
      return AnsiState::kEscape;
    case 2:
      return AnsiState::kBracket;
    default:
      return AnsiState::kParameters;
  }
}

}  // namespace term
