/*
 * Builds box rows as strings of code page 437 line characters and prints them, and other texts, at
 * given positions. Printing goes through show_at. The box_ functions return strings without
 * touching a screen; draw_box and draw_text_box place such strings row by row from the top down.
 */
#include "frame/screen_text.h"

namespace kv {
namespace {

struct FrameChars {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

constexpr FrameChars kSingle{'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
constexpr FrameChars kDouble{'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};

const FrameChars& chars_of(FrameStyle style) { return style == FrameStyle::Single ? kSingle : kDouble; }

// Both ends are added whatever the width: 5 gives an end, three fills and an end, while 2 or less
// gives the two ends alone.
std::string bar(char left, char fill, char right, int width) {
  std::string row(1, left);
  // Without the test a width below 2 would turn into a huge unsigned count.
  if (width > 2) row.append(static_cast<std::size_t>(width - 2), fill);
  return row + right;
}

}  // namespace

void show_at(platform::Screen& screen, int row, int col, std::string_view text) {
  screen.locate(row, col);
  screen.print(text);
}

void show_at(platform::Screen& screen, int row, int col, std::string_view text, ColourPair colours) {
  screen.locate(row, col);
  screen.color(colours.fg, colours.bg);
  screen.print(text);
}

// An 11 character text on 80 columns gives 69 / 2 + 1 = 35, with 34 blanks before it and 35 after.
// The text should not be longer than the width: 82 characters would give column 0.
int centre_column(std::string_view text, int width) { return (width - static_cast<int>(text.size())) / 2 + 1; }

void centre(platform::Screen& screen, int row, std::string_view text) {
  show_at(screen, row, centre_column(text), text);
}

void centre(platform::Screen& screen, int row, std::string_view text, ColourPair colours) {
  show_at(screen, row, centre_column(text), text, colours);
}

std::string box_top(int width, FrameStyle style) {
  const FrameChars& c = chars_of(style);
  return bar(c.top_left, c.horizontal, c.top_right, width);
}

std::string box_bottom(int width, FrameStyle style) {
  const FrameChars& c = chars_of(style);
  return bar(c.bottom_left, c.horizontal, c.bottom_right, width);
}

std::string box_row(std::string_view text, int width, FrameStyle style) {
  const FrameChars& c = chars_of(style);
  std::string row(1, c.vertical);
  row += text;
  const auto inside = static_cast<std::size_t>(width > 2 ? width - 2 : 0);
  if (text.size() < inside) row.append(inside - text.size(), ' ');
  return row + c.vertical;
}

void draw_box(platform::Screen& screen, int top, int left, int bottom, int right, FrameStyle style) {
  // Both edges count: columns 10 to 20 make a width of 11.
  const int width = right - left + 1;
  const std::string side(1, chars_of(style).vertical);
  show_at(screen, top, left, box_top(width, style));
  for (int row = top + 1; row < bottom; ++row) {
    show_at(screen, row, left, side);
    show_at(screen, row, right, side);
  }
  show_at(screen, bottom, left, box_bottom(width, style));
}

void draw_text_box(platform::Screen& screen, int top, int left, int width, const std::vector<std::string>& lines,
                   FrameStyle style) {
  show_at(screen, top, left, box_top(width, style));
  int row = top + 1;
  for (const std::string& line : lines) show_at(screen, row++, left, box_row(line, width, style));
  // row now stands one past the last line; with no lines that is directly under the top.
  show_at(screen, row, left, box_bottom(width, style));
}

}  // namespace kv
