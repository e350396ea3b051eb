// The three screens of a calendar that cannot be used, and the way out to
// the menu.
#include <string>

#include "calendar/postdate.h"
#include "platform/keyboard.h"

namespace kv::calendar {

namespace {

constexpr int kBoxRow = 8;
constexpr int kBoxCol = 15;

const std::string kBoxTop = "\xC9" + std::string(54, '\xCD') + "\xBB";
const std::string kBoxBottom = "\xC8" + std::string(54, '\xCD') + "\xBC";

void print_box(platform::Screen& screen, const std::string (&lines)[8]) {
  for (int i = 0; i < 8; ++i) {
    screen.locate(kBoxRow + i, kBoxCol);
    screen.print(lines[i]);
  }
}

void calendar_error_screen(Job& job, const std::string& ext) {
  job.color_pair(1);
  const std::string lines[8] = {
      kBoxTop,
      "\xBA Financial Periods Table not correct for store " + ext + ".   \xBA",
      "\xBA Please logon to this store, using the F3 key at the  \xBA",
      "\xBA Main Menu. Then proceed to SETUP/STORE SETUP/DEFINE  \xBA",
      "\xBA FINANCIAL PERIODS.                                   \xBA",
      "\xBA                                                      \xBA",
      "\xBA         [Press any key to return to Main Menu]       \xBA",
      kBoxBottom,
  };
  print_box(job.screen(), lines);
}

void orientation_screen(Job& job, const std::string& ext) {
  job.color_pair(1);
  auto& screen = job.screen();
  screen.print_line("*****************************************");
  screen.print_line("* Posting orientation not defined under *");
  screen.print_line("* DEFINE FINANCIAL PERIODS for store " + ext + "*");
  screen.print_line("*****************************************");
  screen.print_line("");
  screen.print_line("Press any key to return to Main Menu...");
}

void date_order_screen(Job& job, const std::string& ext) {
  const std::string lines[8] = {
      kBoxTop,
      "\xBA  * * *  INCORRECT DATE ENCOUNTERED STORE [" + ext + "]* * *  \xBA",
      "\xBA Current date must fall on or before todays date.     \xBA",
      "\xBA Please check current date in financial periods or    \xBA",
      "\xBA todays date.                                         \xBA",
      "\xBA                                                      \xBA",
      "\xBA          [Press any key to return to main menu]      \xBA",
      kBoxBottom,
  };
  print_box(job.screen(), lines);
}

}  // namespace

void stop_on_calendar_fault(Job& job, CalendarFault fault, const std::string& store_ext) {
  switch (fault) {
    case CalendarFault::Orientation:
      orientation_screen(job, store_ext);
      break;
    case CalendarFault::DateOrder:
      date_order_screen(job, store_ext);
      break;
    default:
      calendar_error_screen(job, store_ext);
      break;
  }
  auto& speaker = *job.env().speaker;
  speaker.tone(500, 2);
  speaker.tone(3000, 2);
  speaker.tone(1500, 2);
  job.screen().dump();
  platform::wait_key_press(job.keyboard());
  job.hand_off("kv0000");
}

}  // namespace kv::calendar
