// WINDOW: framed windows on the text screen, up to 9 open at once, each
// saving the cells under it and putting them back when it closes. Colours
// come from the colour pairs of the job state block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/block.h"
#include "frame/screen_routine.h"
#include "platform/console/screen.h"

namespace kv {

// The attribute of a colour pair: 128 when the foreground is above 15
// (blinking), plus the foreground modulo 16, plus 16 x (background modulo 8).
std::uint8_t text_attribute(Number fg, Number bg);

// The rectangle a window's content takes; its frame lies one cell outside.
struct ContentRect {
  int top = 0, bottom = 0, left = 0, right = 0;
};

class WindowStack {
 public:
  static constexpr int kMaxDepth = 9;

  WindowStack(platform::Screen& screen, const Block& block) : screen_(screen), block_(block) {}

  // Saves what lies under the frame, draws the frame and clears the
  // interior; nothing happens while 9 windows are open.
  void open(const ContentRect& content);
  // Puts back what lay under the top window and pops it.
  void close();
  // Interior row i of the top window in its highlight or its plain
  // attribute (the title and the normal colours).
  void highlight(int item);
  void plain(int item);
  // The items into the interior rows of the top window (characters only).
  void write_items(const std::vector<std::string>& items);
  // The frame of the top window drawn again in this attribute.
  void redraw_frame(std::uint8_t attr);

  int depth() const { return depth_; }
  // The frame rectangle of the top window (depth() > 0).
  const ScreenRect& top_frame() const { return windows_[depth_ - 1].frame; }

 private:
  struct Window {
    ScreenRect frame;
    std::uint8_t frame_attr = 0;
    std::uint8_t text_attr = 0;
    SavedCells saved;
  };

  platform::Screen& screen_;
  const Block& block_;
  std::array<Window, kMaxDepth> windows_{};
  int depth_ = 0;
};

}  // namespace kv
