// The screen helpers: where boxes and texts land, in which pieces they are
// printed (the screen transcript reads them piece by piece), and colours.
#include "frame/screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_devices.h"

namespace kv {
namespace {

// Checks the screen helpers from two sides: the display's log shows which strings were printed and
// in what order, while the screen's cells, row text and current attribute show where text and
// colours ended up. The display is declared before the screen, so it is constructed before the
// screen that holds its address and destroyed after it.
class ScreenText : public ::testing::Test {
 protected:
  ScreenText() : screen(&display) {}
  testing::RecordingDisplay display;
  platform::Screen screen;
};

TEST_F(ScreenText, BoxFrameIsTheTopRowTheSidesRowByRowAndTheBottomRow) {
  // The numbers are top row, left column, bottom row and right column: rows 2 to 5 and columns 3
  // to 8 leave four horizontal characters between the corners.
  draw_box(screen, 2, 3, 5, 8, FrameStyle::Double);
  EXPECT_EQ(display.log, (std::vector<std::string>{
                             "print 2,3,pos \xC9\xCD\xCD\xCD\xCD\xBB",
                             "print 3,3,pos \xBA",
                             "print 3,8,pos \xBA",
                             "print 4,3,pos \xBA",
                             "print 4,8,pos \xBA",
                             "print 5,3,pos \xC8\xCD\xCD\xCD\xCD\xBC",
                         }));
  // The log keeps growing, so it is cleared to compare the second box alone. Rows 10 and 11 touch,
  // which leaves no side rows and just two prints.
  display.log.clear();
  draw_box(screen, 10, 1, 11, 3, FrameStyle::Single);
  EXPECT_EQ(display.log, (std::vector<std::string>{"print 10,1,pos \xDA\xC4\xBF", "print 11,1,pos \xC0\xC4\xD9"}));
}

TEST_F(ScreenText, TextBoxPrintsEachRowWholePaddingShortLinesAndKeepingLongOnes) {
  // The width of 8 includes the frame, leaving 6 columns: "ab" gets four spaces, while the seven
  // characters of the last line push its right side one column out.
  draw_text_box(screen, 8, 15, 8, {"ab", "", "123456", "1234567"}, FrameStyle::Double);
  // Some literals are split because a hex escape swallows hex digits that follow it: "\xBA" and
  // "ab" in one literal would be a single escape.
  EXPECT_EQ(display.log, (std::vector<std::string>{
                             "print 8,15,pos \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
                             "print 9,15,pos \xBA"
                             "ab    \xBA",
                             "print 10,15,pos \xBA      \xBA",
                             "print 11,15,pos \xBA"
                             "123456\xBA",
                             "print 12,15,pos \xBA"
                             "1234567\xBA",
                             "print 13,15,pos \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
                         }));
}

TEST_F(ScreenText, CentredTextSitsMidScreenAnOddLeftoverToTheRight) {
  EXPECT_EQ(centre_column(std::string(80, 'x')), 1);
  EXPECT_EQ(centre_column("ab"), 40);   // 39 columns left, 39 right
  EXPECT_EQ(centre_column("abc"), 39);  // 38 left, 39 right
  EXPECT_EQ(centre_column("abc", 20), 9);
  centre(screen, 3, "TITLE");
  EXPECT_EQ(screen.row_text(3).substr(37, 5), "TITLE");
}

TEST_F(ScreenText, TextWithColoursLeavesThemSet) {
  screen.color(7, 0);
  show_at(screen, 4, 10, "HI", ColourPair{14, 1});
  EXPECT_EQ(screen.cell(4, 10).attr, 0x1E);
  EXPECT_EQ(screen.cell(4, 11).attr, 0x1E);
  EXPECT_EQ(screen.attr(), 0x1E);
  show_at(screen, 5, 1, "x");
  EXPECT_EQ(screen.cell(5, 1).attr, 0x1E);
  EXPECT_EQ(screen.cell(4, 9).attr, 0x07);
}

}  // namespace
}  // namespace kv
