// What the sysop sees is what the caller sees: the door's local screen after
// emulation equals libvterm's screen for streams within what both emulate.
// Where the two are meant to differ is listed at CommonAnsiPrefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/dos/console.h"
#include "platform/pc/cp437.h"
#include "support/door_fixture.h"
#include "support/vterm_reference.h"
#include "term/local_ansi.h"
#include "term/term_state.h"

namespace {

using testing_support::CommonAnsiPrefix;
using testing_support::VtermReference;

constexpr int kRows = 23;
constexpr int kColumns = 80;

class EmulatorVsVtermTest : public testing_support::DoorFixture {
 protected:
  // Feeds both emulators and returns a description of the first differing
  // cell, or "" when the screens are equal.
  std::string Compare(std::string_view stream) {
    platform::Console& console = platform::TheConsole();
    console.Reset(&keyboard_);
    console.SetWindow(1, 1, kColumns, kRows);
    term::ResetTerm();
    term::LocalAnsiWrite(stream);
    VtermReference reference(kRows, kColumns);
    reference.Feed(stream);
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        char32_t door_glyph = platform::Cp437ToUnicode(console.Screen().Char(column, row));
        std::uint8_t door_attr = console.Screen().Attr(column, row);
        testing_support::PcCell ref = reference.Cell(column, row);
        // A blank shows only its background.
        const std::uint8_t mask = door_glyph == U' ' ? 0x70 : 0xFF;
        if (door_glyph != ref.glyph || (door_attr & mask) != (ref.attribute & mask)) {
          std::ostringstream where;
          where << "row " << row << " column " << column << ": door U+" << std::hex
                << static_cast<unsigned>(door_glyph) << " attr " << int(door_attr) << ", vterm U+"
                << static_cast<unsigned>(ref.glyph) << " attr " << int(ref.attribute);
          return where.str();
        }
      }
    }
    return "";
  }
};

std::string ArtText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  std::string art = content.str();
  return art.substr(0, art.find('\x1A'));  // the SAUCE record after Ctrl-Z is no text
}

TEST_F(EmulatorVsVtermTest, RealWorldAnsiArt) {
  const std::filesystem::path dir = ANSI_ART_DIR;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::size_t files = 0, compared = 0, total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".ans") continue;
    const std::string art = ArtText(entry.path());
    const std::size_t prefix = CommonAnsiPrefix(art, kRows, kColumns);
    ++files;
    total += art.size();
    compared += prefix;
    EXPECT_EQ(Compare(std::string_view(art).substr(0, prefix)), "")
        << entry.path().filename() << " (first " << prefix << " of " << art.size() << " bytes)";
  }
  EXPECT_GE(files, 6u);
  // Most of the art lies within what both emulate.
  EXPECT_GT(compared * 2, total) << compared << " of " << total << " bytes compared";
  RecordProperty("bytes_compared", std::to_string(compared) + " of " + std::to_string(total));
}

// A random stream of text, colors, moves and clears that stays inside the
// screen, so that all of it is within what both emulate.
std::string GeneratedStream(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string out;
  int column = 1, row = 1;
  for (int step = 0; step < 400; ++step) {
    switch (pick(9)) {
      case 0:
      case 1:
      case 2: {  // text, never ending in the last column
        int length = 1 + pick(30);
        for (int i = 0; i < length; ++i) {
          if (column == kColumns && i == length - 1) break;
          out += static_cast<char>(0x20 + pick(0x5F));
          if (pick(8) == 0)
            out.back() = static_cast<char>(0xB0 + pick(0x30));  // box and block glyphs
          if (++column > kColumns) {
            column = 1;
            row = std::min(row + 1, kRows);
          }
        }
        break;
      }
      case 3: {
        const int params[] = {0, 1, 5, 30 + pick(8), 40 + pick(8)};
        out += "\x1B[" + std::to_string(params[pick(5)]);
        if (pick(2)) out += ";" + std::to_string(30 + pick(8)) + ";" + std::to_string(40 + pick(8));
        out += "m";
        break;
      }
      case 4:
        row = 1 + pick(kRows);
        column = 1 + pick(kColumns);
        out += "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H";
        break;
      case 5:
        if (column < kColumns) {
          int n = 1 + pick(kColumns - column);
          out += "\x1B[" + std::to_string(n) + "C";
          column += n;
        }
        break;
      case 6:
        if (row > 1) {
          int n = 1 + pick(row - 1);
          out += "\x1B[" + std::to_string(n) + "A";
          row -= n;
        }
        break;
      case 7:
        out += "\r\n";  // scrolls at the bottom in both
        column = 1;
        row = std::min(row + 1, kRows);
        break;
      case 8:
        out += pick(6) == 0 ? "\x1B[2J" : "\x1B[K";
        if (out.back() == 'J') row = column = 1;
        break;
    }
  }
  return out;
}

TEST_F(EmulatorVsVtermTest, GeneratedStreams) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    const std::string stream = GeneratedStream(seed);
    ASSERT_EQ(CommonAnsiPrefix(stream, kRows, kColumns), stream.size()) << "seed " << seed;
    EXPECT_EQ(Compare(stream), "") << "seed " << seed;
  }
}

TEST_F(EmulatorVsVtermTest, KnownDifferencesEndTheCommonPrefix) {
  struct Case {
    const char* name;
    std::string stream;
    std::size_t prefix;
  } cases[] = {
      {"line end after the last column", std::string(80, 'x') + "\r\nabc", 79},
      {"text after the last column", std::string(80, 'x') + "abc", 83},
      {"move past the edge", "ab\x1B[99C", 2},
      {"previous line", "ab\x1B[F", 2},
      {"empty colour", "ab\x1B[m", 2},
      {"private mode", "\x1B[?7h", 0},
      {"tab", "ab\tc", 2},
      {"escape without bracket",
       "ab\x1B"
       "A",
       2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonAnsiPrefix(c.stream, kRows, kColumns), c.prefix) << c.name;
  }
}

}  // namespace
