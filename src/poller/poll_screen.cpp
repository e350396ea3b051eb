/*
 * Draws the fixed parts of the poller's screen: four banner rows and the empty status box. The
 * other poll steps write their own text into the box.
 */
#include "poller/poll_screen.h"

namespace kv::poller {
namespace {

// Text inside must stay within columns 7-71: report() has 64 characters from column 8, which end
// just at 71.
constexpr int kBoxLeft = 6;
constexpr int kBoxRight = 72;
constexpr int kBoxTop = 6;
constexpr int kBoxBottom = 15;

void banner_row(platform::Screen& screen, int row, std::string_view text, ColourPair normal, ColourPair title) {
  centre(screen, row, text, title);
  // Puts the normal colours back, so the notice rows and later text do not keep the title's.
  screen.color(normal.fg, normal.bg);
}

constexpr std::string_view kNotice1 = "Register polling for the restaurant back office";
constexpr std::string_view kNotice2 = "(C) TallyWise Systems - all rights reserved";

}  // namespace

void show_banner(platform::Screen& screen, ColourPair normal, ColourPair title) {
  banner_row(screen, 1, kBannerTitle, normal, title);
  banner_row(screen, 2, kBannerSubtitle, normal, title);
  centre(screen, 3, kNotice1);
  centre(screen, 4, kNotice2);
}

void draw_status_box(platform::Screen& screen) {
  draw_box(screen, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, FrameStyle::Double);
}

}  // namespace kv::poller
