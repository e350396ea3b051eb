// kvdump's views of the files the closing job purges and moves on:
//
//   KVDINVO   one line per invoice record (as many as the close processes:
//             the whole number nearest to length / 200): its flag, its date
//             MMDDYY as stored, the date as the close reads it (YYYY-MM-DD,
//             or "unreadable": such an invoice goes at the next period
//             close), and the other 193 bytes as text when they are all
//             printable, else as "hex:" and their hexadecimal digits;
//   KVDHIST   one line per history line: its date MMDDYY, the date as the
//             close reads it, and the rest of the line;
//   calendar  (kvdump --calendar KVDFIN.005) the calendar entries of the
//             days around the business day (7 before and after): date, day
//             name, period, week, reached mark, day status and period mark,
//             with "<" in the last column of the business day.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/files.h"
#include "tools/kvdump.h"

namespace kv::tools {

int dump_invoices(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);
int dump_history(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);
// `around`: days shown on each side of the business day.
int dump_calendar_view(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err,
                       int around = 7);

// Registers KVDINVO, KVDHIST and the view --calendar.
void add_close_dumps(DumpRegistry& registry);

}  // namespace kv::tools
