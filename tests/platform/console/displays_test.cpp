// What the transcript and the terminal display write for screen changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/console/screen.h"

namespace kv::platform {
namespace {

// Output of a display written into a pipe, read back after the screen work.
class DisplayOutput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
  void TearDown() override {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  std::string collected() {
    ::close(fds_[1]);
    fds_[1] = -1;
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(DisplayOutput, TranscriptStartsANewLineForEachPositionedWrite) {
  auto display = make_transcript_display(fds_[1]);
  Screen screen(display.get());
  screen.cls();
  screen.locate(1, 30);
  screen.print("TITLE");
  screen.locate(3, 1);
  screen.print("Store: ");
  screen.print("005");
  screen.print_line("");
  screen.print_line("Posting \xAF done");
  screen.locate(10, 1);
  screen.print("\x10 next");
  screen.cls();
  screen.print(
      "a\x07"
      "b\r\n");
  EXPECT_EQ(collected(), "TITLE\nStore: 005\nPosting » done\n► next\nab\n\n");
}

TEST_F(DisplayOutput, TranscriptKeepsAWrappedPrintOnOneLine) {
  auto display = make_transcript_display(fds_[1]);
  Screen screen(display.get());
  screen.locate(1, 75);
  screen.print("0123456789");
  screen.print_line("");
  EXPECT_EQ(collected(), "0123456789\n");
}

TEST_F(DisplayOutput, TranscriptShowsRunsOfCellWritesAsText) {
  auto display = make_transcript_display(fds_[1]);
  Screen screen(display.get());
  for (int c = 10; c <= 12; ++c) screen.set_cell(5, c, Cell{static_cast<std::uint8_t>('a' + c - 10), 0x07});
  screen.set_cell(6, 10, Cell{0xBA, 0x07});
  screen.print_line("x");
  EXPECT_EQ(collected(), "abc\n║\nx\n");
}

TEST_F(DisplayOutput, TerminalDrawsColouredGlyphsAndOnlyTheCellsThatChange) {
  Screen screen;
  auto display = make_terminal_display(screen, fds_[1]);
  screen.set_display(display.get());
  screen.color(14, 1);
  screen.locate(2, 3);
  screen.print("\xC9");
  screen.set_display(nullptr);
  display.reset();
  std::string out = collected();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << "starts with a clear";
  // Yellow (bright brown) on blue at row 2, column 3.
  const std::string cell = "\x1b[2;3H\x1b[0;93;44m╔";
  auto at = out.find(cell);
  ASSERT_NE(at, std::string::npos);
  auto drawn = at + cell.size();
  // After the first full draw only that one cell is drawn again.
  EXPECT_EQ(out.find("╔", drawn), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2;2H", drawn), std::string::npos);
  // The cursor follows the screen's, and the end leaves plain colours.
  EXPECT_NE(out.find("\x1b[2;4H", drawn), std::string::npos);
  EXPECT_NE(out.find("\x1b[0m\x1b[25;1H\r\n", drawn), std::string::npos);
}

TEST_F(DisplayOutput, TerminalRingsTheBell) {
  Screen screen;
  auto display = make_terminal_display(screen, fds_[1]);
  screen.set_display(display.get());
  screen.print("\x07");
  screen.set_display(nullptr);
  display.reset();
  EXPECT_NE(collected().find('\a'), std::string::npos);
}

}  // namespace
}  // namespace kv::platform
