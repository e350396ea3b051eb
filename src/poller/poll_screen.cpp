#include "poller/poll_screen.h"

#include <string>

namespace kv::poller {
namespace {

constexpr int kBoxLeft = 6;
constexpr int kBoxRight = 72;
constexpr int kBoxTop = 6;
constexpr int kBoxBottom = 15;

// The column that centres a text on the 80-column screen.
int centre_column(std::string_view text) { return (80 - static_cast<int>(text.size())) / 2 + 1; }

void banner_row(platform::Screen& screen, int row, std::string_view text, ColourPair normal, ColourPair title) {
  screen.locate(row, centre_column(text));
  screen.color(title.fg, title.bg);
  screen.print(text);
  screen.color(normal.fg, normal.bg);
}

constexpr std::string_view kNotice1 = "Register polling for the restaurant back office";
constexpr std::string_view kNotice2 = "(C) TallyWise Systems - all rights reserved";

}  // namespace

void show_banner(platform::Screen& screen, ColourPair normal, ColourPair title) {
  banner_row(screen, 1, kBannerTitle, normal, title);
  banner_row(screen, 2, kBannerSubtitle, normal, title);
  show_at(screen, 3, centre_column(kNotice1), kNotice1);
  show_at(screen, 4, centre_column(kNotice2), kNotice2);
}

void draw_status_box(platform::Screen& screen) {
  const std::string bar(kBoxRight - kBoxLeft - 1, '\xCD');
  show_at(screen, kBoxTop, kBoxLeft, "\xC9" + bar + "\xBB");
  for (int row = kBoxTop + 1; row < kBoxBottom; ++row) {
    show_at(screen, row, kBoxLeft, "\xBA");
    show_at(screen, row, kBoxRight, "\xBA");
  }
  show_at(screen, kBoxBottom, kBoxLeft, "\xC8" + bar + "\xBC");
}

void show_at(platform::Screen& screen, int row, int col, std::string_view text) {
  screen.locate(row, col);
  screen.print(text);
}

}  // namespace kv::poller
