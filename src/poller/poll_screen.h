// The poller's screen: banner, status box and the fields inside it, drawn
// with the frame's screen helpers (frame/screen_text.h: show_at, centre,
// draw_box).
#pragma once

#include <string_view>

#include "frame/screen_text.h"
#include "platform/console/screen.h"

namespace kv::poller {

// The first two banner rows, centred from column 21; rows 3 and 4 carry the
// maker's notice.
inline constexpr std::string_view kBannerTitle = "      TallyWise PC Polling Program      ";
inline constexpr std::string_view kBannerSubtitle = "        for NCR 2160 Asynch TTY         ";

void show_banner(platform::Screen& screen, ColourPair normal, ColourPair title);
// The double-line box: row 6 to row 15, columns 6 to 72.
void draw_status_box(platform::Screen& screen);

}  // namespace kv::poller
