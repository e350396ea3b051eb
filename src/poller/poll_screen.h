// The poller's screen: banner, status box and the fields inside it.
#pragma once

#include <string_view>

#include "platform/screen.h"

namespace kv::poller {

// The first two banner rows, centred from column 21; rows 3 and 4 carry the
// maker's notice.
inline constexpr std::string_view kBannerTitle = "      TallyWise PC Polling Program      ";
inline constexpr std::string_view kBannerSubtitle = "        for NCR 2160 Asynch TTY         ";

struct ColourPair {
  int fg = 7, bg = 0;
};

void show_banner(platform::Screen& screen, ColourPair normal, ColourPair title);
// The double-line box: row 6 to row 15, columns 6 to 72.
void draw_status_box(platform::Screen& screen);
void show_at(platform::Screen& screen, int row, int col, std::string_view text);

}  // namespace kv::poller
