// The three screens of a calendar that cannot be used, and the way out to
// the menu.
#include <string>
#include <vector>

#include "calendar/postdate.h"
#include "frame/color_pair.h"
#include "frame/screen_text.h"
#include "platform/console/keyboard.h"

namespace kv::calendar {

namespace {

// The boxes: rows 8-15 from column 15, 56 columns in double lines.
constexpr int kBoxRow = 8;
constexpr int kBoxCol = 15;
// Each text line is 54 columns wide, and a border column on either side makes 56, so the box spans
// columns 15 to 70. Six text lines between two border rows fill rows 8 to 15.
constexpr int kBoxWidth = 56;

void print_box(platform::Screen& screen, const std::vector<std::string>& lines) {
  draw_text_box(screen, kBoxRow, kBoxCol, kBoxWidth, lines, FrameStyle::Double);
}

// The padding of the store line assumes a three-character extension: 47 columns before it and 4
// after it make 54, the width of the other lines. The store lines of the other two screens rest on
// the same length.
void calendar_error_screen(platform::Screen& screen, const Block& block, const std::string& ext) {
  set_color_pair(screen, block, 1);
  const std::vector<std::string> lines = {
      " Financial Periods Table not correct for store " + ext + ".   ",
      " Please logon to this store, using the F3 key at the  ",
      " Main Menu. Then proceed to SETUP/STORE SETUP/DEFINE  ",
      " FINANCIAL PERIODS.                                   ",
      "                                                      ",
      "         [Press any key to return to Main Menu]       ",
  };
  print_box(screen, lines);
}

void orientation_screen(platform::Screen& screen, const Block& block, const std::string& ext) {
  set_color_pair(screen, block, 1);
  screen.print_line("*****************************************");
  screen.print_line("* Posting orientation not defined under *");
  screen.print_line("* DEFINE FINANCIAL PERIODS for store " + ext + "*");
  screen.print_line("*****************************************");
  screen.print_line("");
  screen.print_line("Press any key to return to Main Menu...");
}

void date_order_screen(platform::Screen& screen, const std::string& ext) {
  const std::vector<std::string> lines = {
      "  * * *  INCORRECT DATE ENCOUNTERED STORE [" + ext + "]* * *  ",
      " Current date must fall on or before todays date.     ",
      " Please check current date in financial periods or    ",
      " todays date.                                         ",
      "                                                      ",
      "          [Press any key to return to main menu]      ",
  };
  print_box(screen, lines);
}

}  // namespace

// load_calendar calls this after its calendar file is closed. Control leaves through the hand-off,
// so the caller needs no path for a calendar it cannot use.
void stop_on_calendar_fault(Statements& job, platform::Env& env, const Block& block, CalendarFault fault,
                            const std::string& store_ext) {
  platform::Screen& screen = *env.screen;
  switch (fault) {
    case CalendarFault::Orientation:
      orientation_screen(screen, block, store_ext);
      break;
    case CalendarFault::DateOrder:
      date_order_screen(screen, store_ext);
      break;
    // Takes CalendarError. None would land here too, but load_calendar tests for it before the
    // call.
    default:
      calendar_error_screen(screen, block, store_ext);
      break;
  }
  auto& speaker = *env.speaker;
  speaker.tone(500, 2);
  speaker.tone(3000, 2);
  speaker.tone(1500, 2);
  screen.dump();
  // The wait stands before the hand-off so that the message can be read before the menu program
  // takes over.
  platform::wait_key_press(*env.keyboard);
  // This call has to leave the function by itself: the declaration is [[noreturn]], and coming
  // back from it would be undefined behaviour.
  job.hand_off("kv0000");
}

}  // namespace kv::calendar
