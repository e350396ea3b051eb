// The virtual screen: cursor, wrap, scroll, line ends, bell, colours,
// snapshots, code page 437 glyphs.
#include "platform/console/screen.h"

#include <gtest/gtest.h>

#include "base/run_error.h"
#include "platform/console/cp437.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

using testing::FakeEnv;

// Drives a screen of 25 rows by 80 columns, counted from 1, and checks it from several sides: the
// cells and cursor, the calls its display hears, and the dump file it appends to. FakeEnv supplies
// the screen, a display that logs and the files. The Cp437 tests need no screen; they check the
// glyph conversion that the row and snapshot texts rely on.
class ScreenTest : public ::testing::Test {
 protected:
  FakeEnv fake;
  Screen& screen = fake.screen;
  std::string trimmed(int r) { return fake.row(r); }
};

TEST_F(ScreenTest, PrintGoesToTheCursorAndCrOrLfEndTheLine) {
  // CR and LF both move to column 1 of the next row, so the three pieces land on rows 3, 4 and 5,
  // the first behind nine blanks.
  screen.locate(3, 10);
  screen.print("ab\rcd\nef");
  EXPECT_EQ(trimmed(3), "         ab");
  EXPECT_EQ(trimmed(4), "cd");
  EXPECT_EQ(trimmed(5), "ef");
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.col(), 3);
  screen.print_line("!");
  EXPECT_EQ(screen.row(), 6);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(ScreenTest, PastColumnEightyTheTextWraps) {
  screen.locate(1, 79);
  screen.print("abcd");
  // Index 78 of the string is column 79, since columns count from 1.
  EXPECT_EQ(screen.row_text(1).substr(78), "ab");
  EXPECT_EQ(trimmed(2), "cd");
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.col(), 3);
}

TEST_F(ScreenTest, AFullRowFollowedByALineEndMovesDownOnce) {
  // After 80 characters the wrap is still pending, and the line end uses it up. Wrapping at once
  // would leave row 2 empty and put "y" on row 3.
  screen.print_line(std::string(80, 'x'));
  screen.print("y");
  EXPECT_EQ(trimmed(1), std::string(80, 'x'));
  EXPECT_EQ(trimmed(2), "y");
}

TEST_F(ScreenTest, PastTheLastRowTheWholeScreenScrollsUp) {
  for (int i = 1; i <= 25; ++i) {
    screen.locate(i, 1);
    screen.print("row" + std::to_string(i));
  }
  // A line end on row 25 has no row to move to, so the rows shift up: row 1 is lost and the cursor
  // stays on row 25. Writing to row 25 by itself does not scroll, hence a count of one.
  screen.print("\r");
  EXPECT_EQ(trimmed(1), "row2");
  EXPECT_EQ(trimmed(24), "row25");
  EXPECT_EQ(trimmed(25), "");
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(std::count(fake.display.log.begin(), fake.display.log.end(), "scroll"), 1);
}

TEST_F(ScreenTest, FillingTheLastCellDoesNotScroll) {
  screen.locate(25, 1);
  // An early wrap here would scroll a full-screen layout by one row as soon as its bottom right
  // cell was drawn.
  screen.print(std::string(80, '-'));
  EXPECT_EQ(trimmed(25), std::string(80, '-'));
  EXPECT_EQ(trimmed(24), "");
  screen.print("x");  // only the next character wraps
  EXPECT_EQ(trimmed(24), std::string(80, '-'));
  EXPECT_EQ(trimmed(25), "x");
}

TEST_F(ScreenTest, BellRingsAndTakesNoCell) {
  // The literal is split because a hex escape takes in every hex digit that follows: "\x07b" would
  // be the single character 0x7B.
  screen.print(
      "a\x07"
      "b");
  EXPECT_EQ(trimmed(1), "ab");
  EXPECT_EQ(fake.display.bells, 1);
}

TEST_F(ScreenTest, ControlCharactersOtherThanLineEndsAndBellShowTheirGlyphs) {
  screen.print("\x10 x \x11\x01\x7f");
  EXPECT_EQ(trimmed(1), "► x ◄☺⌂");
}

TEST_F(ScreenTest, ColourSetsTheAttributeOfPrintedAndClearedCells) {
  screen.color(14, 1);
  screen.print("a");
  // The background goes in the high four bits and the foreground in the low ones: 1 * 16 + 14 =
  // 0x1E.
  EXPECT_EQ(screen.cell(1, 1), (Cell{'a', 0x1E}));
  screen.color(16 + 4, 7);  // blinking red on white
  // Adding 16 to the foreground sets the top bit of the attribute: 0x80 for blinking, 0x70 for
  // background 7 and 4 for red give 0xF4.
  EXPECT_EQ(screen.attr(), 0xF4);
  screen.cls();
  // A clear fills cells with the current attribute, not a default one; the last cell shows that it
  // reaches the end.
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 0xF4}));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(ScreenTest, OutOfRangePositionsAndColoursAreIllegalFunctionCalls) {
  // Returns the number of the error raised, or 0 when the call went through, so a missing error
  // shows up as a mismatch.
  auto number_of = [](auto f) {
    try {
      f();
    } catch (const RunError& e) {
      return e.number();
    }
    return 0;
  };
  // The bad positions and the foreground 32 lie one step outside their range, where an off-by-one
  // check would let them pass.
  EXPECT_EQ(number_of([&] { screen.locate(0, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(number_of([&] { screen.locate(26, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(number_of([&] { screen.locate(1, 81); }), kIllegalFunctionCall);
  EXPECT_EQ(number_of([&] { screen.color(32, 0); }), kIllegalFunctionCall);
  EXPECT_EQ(number_of([&] { screen.color(7, -1); }), kIllegalFunctionCall);
  EXPECT_EQ(number_of([&] { screen.set_cell(1, 0, Cell{}); }), kIllegalFunctionCall);
}

TEST_F(ScreenTest, DirectCellWritesLeaveTheCursorAlone) {
  screen.locate(5, 5);
  screen.set_cell(1, 1, Cell{0xC9, 0x1F});
  EXPECT_EQ(screen.cell(1, 1), (Cell{0xC9, 0x1F}));
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(trimmed(1), "╔");
}

TEST_F(ScreenTest, DisplayHearsPositionedPiecesPerRow) {
  screen.locate(2, 79);
  screen.print("abc");
  screen.print("d\r");
  screen.print("e");
  // A print is cut where its row ends, so "abc" from column 79 arrives as "ab" and "c". The "pos"
  // mark appears just on the piece that follows locate; the wrapped and continued pieces lack it,
  // which lets a display tell a new position from running text.
  EXPECT_EQ(fake.display.log,
            (std::vector<std::string>{"print 2,79,pos ab", "print 3,1 c", "print 3,2 d", "eol", "print 4,1 e"}));
}

TEST_F(ScreenTest, SnapshotIsTwentyFiveTrimmedUtf8LinesAndAFormFeedLine) {
  screen.locate(1, 1);
  screen.print("Hello   ");
  screen.locate(3, 2);
  screen.print("\xC9\xCD\xBB");
  std::string expected = "Hello\n\n ╔═╗\n";
  // Three rows are written out above and 22 empty ones follow, which makes 25. Empty rows keep
  // their line, so a row's place in the snapshot is its number.
  for (int r = 4; r <= 25; ++r) expected += "\n";
  expected += "\f\n";
  EXPECT_EQ(screen.snapshot_text(), expected);
}

TEST_F(ScreenTest, DumpsAreAppendedBeforeEveryClear) {
  std::string dump = fake.path("screens.txt");
  screen.set_dump_path(dump);
  screen.print("first");
  // The clear must dump first, or the text "first" would be lost. Both snapshots stay in the file
  // because dumps append.
  screen.cls();
  screen.print("second");
  screen.dump();
  std::string want = "first\n" + std::string(24, '\n') + "\f\n" + "second\n" + std::string(24, '\n') + "\f\n";
  EXPECT_EQ(fake.read_file("screens.txt"), want);
}

TEST_F(ScreenTest, NoDumpPathNoFile) {
  screen.cls();
  screen.dump();
  EXPECT_FALSE(fake.has_file("screens.txt"));
}

TEST(Cp437, SpotChecksOfTheGlyphTable) {
  // 0x00 and 0x20 both show as a blank, but 0xFF is a no-break space and so stays distinct.
  const std::pair<int, const char*> cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x10, "►"}, {0x11, "◄"},      {0x1A, "→"}, {0x1F, "▼"}, {0x20, " "},
      {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9C, "£"},      {0xB0, "░"}, {0xB3, "│"}, {0xBA, "║"},
      {0xBB, "╗"}, {0xBC, "╝"}, {0xC4, "─"}, {0xC8, "╚"}, {0xC9, "╔"},      {0xCD, "═"}, {0xDA, "┌"}, {0xDB, "█"},
      {0xE1, "ß"}, {0xE3, "π"}, {0xF8, "°"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (auto [byte, glyph] : cases) EXPECT_EQ(cp437_to_utf8(static_cast<std::uint8_t>(byte)), glyph) << byte;
}

TEST(Cp437, EveryByteHasOneGlyphAndTheWayBackFindsIt) {
  // Byte 0 is left out because it shares its glyph with 0x20, and the way back gives 0x20.
  for (int b = 1; b < 256; ++b) {
    auto glyph = cp437_to_utf8(static_cast<std::uint8_t>(b));
    ASSERT_FALSE(glyph.empty()) << b;
    EXPECT_EQ(utf8_to_cp437(glyph), b) << b;
  }
  EXPECT_EQ(utf8_to_cp437(" "), 0x20);
  EXPECT_EQ(utf8_to_cp437("€"), std::nullopt);
  EXPECT_EQ(cp437_text_to_utf8("\xB3x\xB3"), "│x│");
  // A text is its bytes' glyphs one after the other, whatever runs they form.
  std::string every, glyphs;
  // Byte 0 belongs here, as this direction has one answer for each byte.
  for (int b = 0; b < 256; ++b) {
    every += static_cast<char>(b);
    glyphs += cp437_to_utf8(static_cast<std::uint8_t>(b));
  }
  EXPECT_EQ(cp437_text_to_utf8(every + "tail"), glyphs + "tail");
  EXPECT_EQ(cp437_text_to_utf8("plain"), "plain");
  EXPECT_EQ(cp437_text_to_utf8(""), "");
  // Plain text is told apart eight bytes at a time: a byte with a glyph of
  // its own is found at every place of texts of every length around that.
  for (std::size_t length = 1; length <= 17; ++length)
    for (std::size_t at = 0; at < length; ++at)
      for (const int b : {0x00, 0x1F, 0x7F, 0x80, 0xB3, 0xFF}) {
        // Lengths 1 to 17 cover texts shorter than one block of eight, whole blocks, and one or
        // two blocks with a rest.
        std::string text(length, 'A');
        text[at] = static_cast<char>(b);
        std::string expected(length, 'A');
        // One byte may become two or three in UTF-8, so the expected text can be longer than the
        // input.
        expected.replace(at, 1, cp437_to_utf8(static_cast<std::uint8_t>(b)));
        EXPECT_EQ(cp437_text_to_utf8(text), expected) << "length " << length << ", byte " << b << " at " << at;
      }
  EXPECT_EQ(cp437_text_to_utf8(" ~~ ~ ~ ~ ~ ~ ~"), " ~~ ~ ~ ~ ~ ~ ~");  // 0x20 and 0x7E are plain
}

}  // namespace
}  // namespace kv::platform
