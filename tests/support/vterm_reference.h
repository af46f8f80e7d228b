// libvterm as the reference terminal for the door's local emulator: feeds
// it the door's code page 437 byte stream and reads its screen back as PC
// cells, and finds how much of a stream lies within what both emulate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace testing_support {

struct PcCell {
  char32_t glyph;
  std::uint8_t attribute;
};

class VtermReference {
 public:
  enum class Kind {
    kAnsiBbs,  // ESC [2J homes the cursor, FF clears, as BBS terminals do
    kXterm,    // neither, as the terminals of Linux do
  };
  VtermReference(int rows, int columns, Kind kind = Kind::kAnsiBbs);
  ~VtermReference();
  VtermReference(const VtermReference&) = delete;
  VtermReference& operator=(const VtermReference&) = delete;

  // Feeds code page 437 bytes: printable bytes become their UTF-8 glyphs,
  // everything else goes as it is. On an ANSI-BBS terminal ESC [2J also
  // homes the cursor, and FF clears the screen.
  void Feed(std::string_view bytes);
  PcCell Cell(int column, int row) const;  // 1-based
  int CursorColumn() const;                // 1-based
  int CursorRow() const;

 private:
  int rows_, columns_;
  Kind kind_;
  VTerm* vterm_;
  VTermScreen* screen_;
  VTermState* state_;
};

// The length of the longest prefix of an ANSI stream that both the door's
// emulator and a VT-style terminal of rows x columns show alike. The stream
// leaves that subset at:
// - control codes other than CR, LF and ESC (the door shows them as glyphs
//   or writes blanks for TAB and BS; a terminal moves or ignores them);
// - anything but text or a colour change right after a glyph in the last
//   column: the door wraps at once, a terminal only when the next glyph
//   comes, so a CR LF there gives the door an extra line;
// - cursor moves that would leave the screen (the door ignores them, a
//   terminal stops at the edge), moves by 0, and ESC [F (a terminal's
//   cursor previous line);
// - colour parameters other than 0, 1, 5, 30-37 and 40-47, or empty ones
//   (the door leaves the colour alone, a terminal resets or changes it);
// - every other sequence: the door drops them, a terminal may act.
// A stream cut while a glyph waits in the last column is cut before it.
std::size_t CommonAnsiPrefix(std::string_view stream, int rows, int columns);

}  // namespace testing_support
