/*
 * Keeps a stack of framed windows on the text screen. Opening saves the cells under the frame
 * before painting over them and closing puts them back, so windows come off in reverse order. The
 * painting methods work on the top window and do nothing when none is open.
 */
#include "frame/window.h"

#include <cmath>

namespace kv {
namespace {

// A colour number as a whole number; one outside any sense is 0.
int whole(Number n) {
  // Written as a negated range so that NaN, which fails both comparisons, also gives 0.
  if (!(n > -32768.0F && n < 32768.0F)) return 0;
  return static_cast<int>(std::nearbyint(n));
}

// The remainder in C++ takes the sign of n: -1 with m 16 gives -1, then 15 after the correction.
int non_negative_mod(int n, int m) { return ((n % m) + m) % m; }

}  // namespace

std::uint8_t text_attribute(Number fg, Number bg) {
  const int f = whole(fg), b = whole(bg);
  // Foreground 20 on background 9 gives 128 + 4 + 16 = 148; the largest sum is 255, so the byte
  // never overflows.
  return static_cast<std::uint8_t>((f > 15 ? 128 : 0) + non_negative_mod(f, 16) + 16 * non_negative_mod(b, 8));
}

void WindowStack::open(const ContentRect& content) {
  if (depth_ == kMaxDepth) return;
  Window& w = windows_[depth_++];
  // Content rows 5 to 7 give a frame from row 4 that is 5 rows high.
  w.frame =
      ScreenRect{content.top - 1, content.left - 1, content.bottom - content.top + 3, content.right - content.left + 3};
  std::uint8_t text_attr = text_attribute(block_.normal_fg, block_.normal_bg);
  std::uint8_t frame_attr = text_attribute(block_.title_fg, block_.title_bg);
  if (block_.pair4_fg + block_.pair4_bg > 0) {
    text_attr = text_attribute(block_.pair3_fg, block_.pair3_bg);
    frame_attr = text_attribute(block_.pair4_fg, block_.pair4_bg);
  }
  // A negative foreground in pair 4 overrides either choice above.
  if (block_.pair4_fg < 0) frame_attr = 0;
  w.saved = save_cells(screen_, w.frame);
  draw_frame(screen_, w.frame, frame_attr);
  clear_interior(screen_, w.frame, text_attr);
  // From here on the window's items are plain in the normal colours and
  // highlighted in the title colours.
  w.text_attr = text_attribute(block_.normal_fg, block_.normal_bg);
  w.frame_attr = text_attribute(block_.title_fg, block_.title_bg);
}

void WindowStack::close() {
  if (depth_ == 0) return;
  Window& w = windows_[--depth_];
  restore_cells(screen_, w.frame, w.saved);
  w.saved.clear();
}

void WindowStack::highlight(int item) {
  if (depth_ > 0) paint_row(screen_, top_frame(), item, windows_[depth_ - 1].frame_attr);
}

void WindowStack::plain(int item) {
  if (depth_ > 0) paint_row(screen_, top_frame(), item, windows_[depth_ - 1].text_attr);
}

void WindowStack::write_items(const std::vector<std::string>& items) {
  if (depth_ > 0) write_lines(screen_, top_frame(), items);
}

void WindowStack::redraw_frame(std::uint8_t attr) {
  if (depth_ > 0) draw_frame(screen_, top_frame(), attr);
}

}  // namespace kv
