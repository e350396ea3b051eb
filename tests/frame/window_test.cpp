// The windows and the selection on the screen: where the internal totals'
// menu stands, what it shows, the keys that move and choose, and the screen
// put back after it.
#include "frame/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/select.h"
#include "support/fake_env.h"

namespace kv {
namespace {

const std::vector<std::string> kMenu = {" Recalculate Financial Totals ", " Recalculate Internal Totals  ",
                                        "      Exit to main menu       "};

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    block.normal_fg = 7;
    block.normal_bg = 1;
    block.title_fg = 14;
    block.title_bg = 4;
    block.exit_key = std::string("\0;", 2);  // F1
    // Something under the window to be put back.
    for (int r = 1; r <= platform::kScreenRows; ++r) {
      for (int c = 1; c <= platform::kScreenCols; ++c) {
        screen().set_cell(r, c, platform::Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), 0x07});
      }
    }
  }
  platform::Screen& screen() { return fake.screen; }
  std::vector<platform::Cell> all_cells() {
    std::vector<platform::Cell> cells;
    for (int r = 1; r <= platform::kScreenRows; ++r) {
      for (int c = 1; c <= platform::kScreenCols; ++c) cells.push_back(screen().cell(r, c));
    }
    return cells;
  }
  int choose(const std::string& keys) {
    fake.keys.push_script(keys);
    return select_item(screen(), fake.keys, block, windows, kMenu, 5);
  }

  testing::FakeEnv fake;
  Block block;
  WindowStack windows{fake.screen, block};
};

TEST_F(WindowTest, MenuStandsInTheMiddleAndTheScreenComesBackAfterIt) {
  const ContentRect content = selection_rect(kMenu, 5);
  EXPECT_EQ(content.top, 8);
  EXPECT_EQ(content.bottom, 10);
  EXPECT_EQ(content.left, 24);
  EXPECT_EQ(content.right, 54);

  const std::vector<platform::Cell> before = all_cells();
  windows.open(content);
  const ScreenRect& frame = windows.top_frame();
  EXPECT_EQ(frame.row, 7);
  EXPECT_EQ(frame.col, 23);
  EXPECT_EQ(frame.height, 5);
  EXPECT_EQ(frame.width, 33);
  EXPECT_EQ(screen().row_text(7).substr(22, 33), "\xC9" + std::string(31, '\xCD') + "\xBB");
  EXPECT_EQ(screen().row_text(9).substr(22, 33), "\xBA" + std::string(31, ' ') + "\xBA");
  EXPECT_EQ(screen().row_text(11).substr(22, 33), "\xC8" + std::string(31, '\xCD') + "\xBC");
  // Outside the frame nothing moved.
  EXPECT_EQ(screen().cell(6, 23), before[5 * 80 + 22]);
  EXPECT_EQ(screen().cell(7, 22), before[6 * 80 + 21]);
  EXPECT_EQ(screen().cell(12, 56), before[11 * 80 + 55]);
  windows.close();
  EXPECT_EQ(all_cells(), before);

  // The whole selection: items in the interior, item 1 highlighted, then
  // the screen as it was.
  fake.keys.push_script("{WAIT 1}");
  const int chosen = select_item(screen(), fake.keys, block, windows, kMenu, 5);
  EXPECT_EQ(chosen, 1);  // no key can come: ENTER
  EXPECT_EQ(all_cells(), before);
  EXPECT_EQ(windows.depth(), 0);
  EXPECT_EQ(screen().attr(), 0x17);  // the normal colours again
}

TEST_F(WindowTest, ItemsAndTheirAttributesWhileTheMenuWaits) {
  windows.open(selection_rect(kMenu, 5));
  windows.write_items(kMenu);
  windows.redraw_frame(text_attribute(block.normal_fg + 8, block.normal_bg));
  windows.highlight(1);
  EXPECT_EQ(screen().row_text(8).substr(22, 33), "\xBA" + kMenu[0] + " \xBA");
  EXPECT_EQ(screen().row_text(10).substr(23, 31), kMenu[2] + " ");
  const std::uint8_t highlight = 14 + 16 * 4, plain = 7 + 16 * 1, frame = 15 + 16 * 1;
  for (int c = 24; c <= 54; ++c) {
    EXPECT_EQ(screen().cell(8, c).attr, highlight) << c;
    EXPECT_EQ(screen().cell(9, c).attr, plain) << c;
  }
  EXPECT_EQ(screen().cell(7, 23).attr, frame);
  EXPECT_EQ(screen().cell(9, 55).attr, frame);
  windows.plain(1);
  windows.highlight(3);
  EXPECT_EQ(screen().cell(8, 30).attr, plain);
  EXPECT_EQ(screen().cell(10, 30).attr, highlight);
}

TEST_F(WindowTest, KeysMoveTheBarRoundAndChoose) {
  struct Case {
    const char* keys;
    int chosen;
  };
  const Case cases[] = {
      {"{ENTER}", 1},    {"{UP}{ENTER}", 3},  // from the first to the last
      {"8{ENTER}", 3},   {"{DOWN}{ENTER}", 2},
      {"2{ENTER}", 2},   {"{DOWN}{DOWN}{DOWN}{ENTER}", 1},   // from the last to the first
      {"{F1}", 3},                                           // the exit key takes the last item
      {"{DOWN}{F1}", 3}, {"x{ESC}{LEFT}{DOWN}q{ENTER}", 2},  // other keys are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(choose(c.keys), c.chosen);
    EXPECT_EQ(windows.depth(), 0);
  }
  block.exit_key.clear();  // an empty exit key matches no key
  EXPECT_EQ(choose("{F1}{DOWN}{ENTER}"), 2);
}

TEST_F(WindowTest, PositionCodesPlaceTheWindow) {
  const std::vector<std::string> items = {"abc", "defgh"};
  struct Case {
    int position, top, left;
  };
  const Case cases[] = {{1, 2, 2}, {2, 2, 45}, {3, 10, 2}, {4, 10, 45}, {5, 8, 36}, {0, 2, 2}, {9, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const ContentRect r = selection_rect(items, c.position);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.bottom, c.top + 1);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right, c.left + 5);
  }
  // 39 - 31/2 = 23.5 rounds to the even 24.
  EXPECT_EQ(selection_rect({std::string(31, 'x')}, 5).left, 24);
}

TEST_F(WindowTest, NineWindowsAtMostAndEachPutsBackWhatWasUnder) {
  const std::vector<platform::Cell> before = all_cells();
  std::vector<std::vector<platform::Cell>> under;
  for (int i = 0; i < 9; ++i) {
    under.push_back(all_cells());
    windows.open(ContentRect{2 + i, 4 + i, 2 + 3 * i, 20 + 3 * i});
  }
  EXPECT_EQ(windows.depth(), 9);
  const std::vector<platform::Cell> nine = all_cells();
  windows.open(ContentRect{15, 20, 40, 70});  // a tenth draws nothing
  EXPECT_EQ(windows.depth(), 9);
  EXPECT_EQ(all_cells(), nine);
  EXPECT_EQ(windows.top_frame().row, 2 + 8 - 1);
  for (int i = 8; i >= 0; --i) {
    windows.close();
    EXPECT_EQ(all_cells(), under[i]) << i;
  }
  windows.close();  // nothing open: nothing happens
  windows.highlight(1);
  EXPECT_EQ(all_cells(), before);
}

TEST_F(WindowTest, LinesAreCutToTheInteriorAndEmptyOnesBlankTheRow) {
  windows.open(ContentRect{3, 4, 10, 14});  // interior 5 columns wide
  screen().set_cell(4, 10, platform::Cell{'Z', 0x4E});
  windows.write_items({"abcdefgh", ""});
  EXPECT_EQ(screen().row_text(3).substr(9, 5), "abcde");
  EXPECT_EQ(screen().row_text(4).substr(9, 5), "     ");
  EXPECT_EQ(screen().cell(3, 15).ch, 0xBA);    // the frame is not written over
  EXPECT_EQ(screen().cell(4, 10).attr, 0x4E);  // only characters change
}

TEST_F(WindowTest, AttributesOfTheColourPairs) {
  EXPECT_EQ(text_attribute(7, 0), 0x07);
  EXPECT_EQ(text_attribute(17, 9), 128 + 1 + 16);  // blinking, background modulo 8
  EXPECT_EQ(text_attribute(15, 7), 0x7F);

  // Colour pair 4 in use: the window opens in pairs 3 and 4.
  block.pair3_fg = 2, block.pair3_bg = 3;
  block.pair4_fg = 5, block.pair4_bg = 6;
  windows.open(ContentRect{5, 5, 5, 10});
  EXPECT_EQ(screen().cell(4, 4).attr, 5 + 16 * 6);
  EXPECT_EQ(screen().cell(5, 5).attr, 2 + 16 * 3);
  windows.highlight(1);  // items still use the title and normal colours
  EXPECT_EQ(screen().cell(5, 5).attr, 14 + 16 * 4);
  windows.close();
  // A foreground below 0 in pair 4: the frame has attribute 0.
  block.pair4_fg = -1, block.pair4_bg = 6;
  windows.open(ContentRect{5, 5, 5, 10});
  EXPECT_EQ(screen().cell(4, 4).attr, 0);
  EXPECT_EQ(screen().cell(5, 5).attr, 2 + 16 * 3);
}

TEST_F(WindowTest, AWindowOverTheEdgeIsCutThere) {
  const std::vector<platform::Cell> before = all_cells();
  windows.open(ContentRect{24, 27, 70, 85});
  EXPECT_EQ(screen().cell(23, 69).ch, 0xC9);
  EXPECT_EQ(screen().cell(25, 80).ch, ' ');
  windows.close();
  EXPECT_EQ(all_cells(), before);
}

}  // namespace
}  // namespace kv
