/*
 * Checks copying rectangles between the text screen and a buffer of character and attribute pairs,
 * row by row. The fixture gives every cell its own content, so a wrong offset shows up as a wrong
 * column or row. The copy goes through the global VideoSegment, which has to match the memory the
 * current video mode uses.
 */
#include "platform/pc/screen_rect.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/console.h"
#include "platform/pc/cga_ports.h"
#include "support/door_fixture.h"

namespace {

class ScreenRectTest : public testing_support::DoorFixture {
 protected:
  ScreenRectTest() {
    platform::VideoSegment = platform::kColorTextSegment;
    // Every cell distinct: character = column, attribute = row.
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        platform::TheConsole().Screen().Put(column, row, static_cast<std::uint8_t>(column),
                                            static_cast<std::uint8_t>(row));
      }
    }
  }
  // One test switches the global to monochrome; the next tests need it back.
  ~ScreenRectTest() override { platform::VideoSegment = platform::kColorTextSegment; }
};

TEST_F(ScreenRectTest, WholeScreenLayout) {
  // 80 columns * 25 rows * 2 bytes.
  std::vector<std::uint8_t> buffer(4000);
  platform::SaveScreenRect(1, 1, 80, 25, buffer.data());
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[1], 1);
  // Column 80 lies at 79 * 2 = 158, and the second row begins at 160.
  EXPECT_EQ(buffer[158], 80);
  EXPECT_EQ(buffer[159], 1);
  EXPECT_EQ(buffer[160], 1);
  EXPECT_EQ(buffer[161], 2);
  EXPECT_EQ(buffer[3998], 80);
  EXPECT_EQ(buffer[3999], 25);
}

TEST_F(ScreenRectTest, PartsOfTheScreen) {
  std::uint8_t cell[2];
  platform::SaveScreenRect(5, 3, 5, 3, cell);
  EXPECT_EQ(cell[0], 5);
  EXPECT_EQ(cell[1], 3);
  // (3 - 1) * 160 + (5 - 1) * 2 = 328.
  EXPECT_EQ(platform::TheConsole().Screen().bytes[328], 5);  // the same offset

  std::vector<std::uint8_t> rows(640, 0xEE);
  platform::SaveScreenRect(1, 7, 80, 10, rows.data());
  EXPECT_EQ(rows[1], 7);
  EXPECT_EQ(rows[639], 10);

  // 79 cells take 158 bytes; the last two are there to show an overrun.
  std::vector<std::uint8_t> narrow(2 * 79 + 2, 0xEE);
  platform::SaveScreenRect(1, 4, 79, 4, narrow.data());
  EXPECT_EQ(narrow[156], 79);
  EXPECT_EQ(narrow[158], 0xEE);  // nothing past the rectangle
}

TEST_F(ScreenRectTest, SaveAndRestoreGiveBackEveryCell) {
  std::vector<std::uint8_t> saved(4000);
  platform::SaveScreenRect(1, 1, 80, 25, saved.data());
  const auto before = platform::TheConsole().Screen().bytes;
  // The window must cover all 25 rows, or the clearing would leave some cells as they were and
  // prove nothing about them.
  platform::TheConsole().SetWindow(1, 1, 80, 25);
  platform::TheConsole().SetAttribute(0x8F);
  platform::TheConsole().ClearWindow();
  platform::RestoreScreenRect(1, 1, 80, 25, saved.data());
  EXPECT_EQ(platform::TheConsole().Screen().bytes, before);
}

TEST_F(ScreenRectTest, MonochromeMemoryLiesAtB000) {
  std::uint8_t cell[2];
  // The mode has to be set before Reset, which is handed the keyboard.
  keyboard_.SetStartupVideoMode(7);
  platform::TheConsole().Reset(&keyboard_);
  platform::TheConsole().Screen().Put(1, 1, 'M', 0x07);
  platform::SaveScreenRect(1, 1, 1, 1, cell);  // still looking at B800h
  // With a monochrome screen nothing answers at B800h, and the read gives FFh.
  EXPECT_EQ(cell[0], 0xFF);
  platform::VideoSegment = platform::kMonoTextSegment;
  platform::SaveScreenRect(1, 1, 1, 1, cell);
  EXPECT_EQ(cell[0], 'M');
}

TEST_F(ScreenRectTest, SnowCheckWaitsForRetraceAndBlanksTheDisplay) {
  platform::CgaPorts& cga = platform::TheCga();
  cga.ClearLog();
  std::uint8_t cell[2];
  platform::SaveScreenRect(1, 1, 1, 1, cell);
  // Without the snow check the copy leaves the mode register alone.
  EXPECT_TRUE(cga.mode_writes().empty());

  platform::TheConsole().SetSnowCheck(true);
  platform::SaveScreenRect(1, 1, 1, 1, cell);
  // 25h has the video enable bit (08h) clear and 29h has it set: display off, then on again.
  EXPECT_EQ(cga.mode_writes(), (std::vector<std::uint8_t>{0x25, 0x29}));
  EXPECT_GE(cga.status_reads(), 1);
}

}  // namespace
