// kvdump's views of the files the closing job purges and moves on:
//
//   KVDINVO   table "invoices": one row per invoice record (as many as the
//             close processes: the whole number nearest to length / 200):
//             its flag, its date MMDDYY as stored, the date as the close
//             reads it (YYYY-MM-DD, or "unreadable": such an invoice goes at
//             the next period close), and the other 193 bytes as text when
//             they are all printable, else as "hex:" and their hexadecimal
//             digits;
//   KVDHIST   table "history": one row per history line: its date MMDDYY,
//             the date as the close reads it, and the rest of the line;
//   calendar  (kvdump --calendar KVDFIN.005) table "calendar": the calendar
//             entries of the days around the business day (7 before and
//             after): date, day name, period, week, reached mark, day status
//             and period mark, with "<" in the last column of the business
//             day.
#pragma once

#include "tools/kvdump.h"

namespace kv::tools {

Dump dump_invoices(platform::FileSystem& fs, const std::string& path);
Dump dump_history(platform::FileSystem& fs, const std::string& path);
// `around`: days shown on each side of the business day.
Dump dump_calendar_view(platform::FileSystem& fs, const std::string& path, int around = 7);

// Registers KVDINVO, KVDHIST and the view --calendar.
void add_close_dumps(DumpRegistry& registry);

}  // namespace kv::tools
