// POSTDATE: the posting-date routine every dated job calls. `load calendar`
// reads a store's financial calendar (day records 1-450 of KVDFIN) by probe
// searches, checks it and the order of the dates, and gives the caller the
// dates it works with. A calendar that cannot be used ends the job on one of
// three screens, with tones and a key press, in the menu program.
//
// Callers (the posting job, the internal totals job, the closing job at the
// start of every pass) use:
//
//   const calendar::PostingDates dates = calendar::load_calendar(*this, env(), block(), store_ext);
//
// It takes the job as its statement seam (frame/statements.h: the way out to
// the menu) with the devices and the block, not as a whole job.
//
// Every date is a day number (calendar/daynum.h); a date the load cannot
// determine is 0.
#pragma once

#include <cstdint>
#include <string>

#include "frame/block.h"
#include "frame/statements.h"
#include "platform/env.h"
#include "platform/files/files.h"
#include "storefiles/fin_file.h"

namespace kv::calendar {

struct PostingDates {
  double today = 0;           // the system date
  char orientation = ' ';     // 'A' automatic, 'D' daily, 'W' weekly
  double year_start = 0;      // date of record 1
  double year_end = 0;        // last day before the empty slots
  double business_date = 0;   // last reached day
  Number current_period = 0;  // period of the business day
  Number current_week = 0;    // week of the business day
  double period_start = 0;
  double period_end = 0;
  double previous_period_start = 0;  // 1 January 1980 in period 1
  double week_start = 0;             // first day of the business day's week
  std::string close_list;            // the closes due, e.g. "/DAY/WEEK"
  // Where the load found them.
  std::int64_t year_end_record = 0;
  std::int64_t business_record = 0;
};

enum class CalendarFault {
  None,
  CalendarError,  // no record, or a zero part in a date the load takes
  Orientation,    // record 1's posting orientation is not A, D or W
  DateOrder,      // today is before the business date (the week start under W)
};

struct CalendarLoad {
  CalendarFault fault = CalendarFault::None;
  PostingDates dates;  // as far as the load got
};

// The orientations a calendar may carry.
bool valid_orientation(char orientation);

// The reading and checks of the load over an open financial file, without
// any screen; `today` is a day number.
CalendarLoad read_calendar(storefiles::FinFile& file, double today);
// The same over an open file of 430-byte records.
CalendarLoad read_calendar(platform::RecordFile& file, double today);

// `load calendar` for a store: opens the block's data directory + "KVDFIN."
// + store_ext (a missing file is created empty, as every open does, and so
// holds no record), reads it and returns the dates, today being the date of
// the devices' clock; a fault ends the job on its screen (never returns
// then). Nothing is written to any file. File-system failures are RunErrors
// for the job's trap.
PostingDates load_calendar(Statements& job, platform::Env& env, const Block& block, const std::string& store_ext);
// The same, reading the calendar file through `files` (a job's store
// transaction, which reads it whole once).
PostingDates load_calendar(Statements& job, platform::Env& env, const Block& block, const std::string& store_ext,
                           platform::FileSystem& files);

// The fault's screen (in the block's colours), the three tones, a wait for
// any key, then the job's hand-off to the menu (all its files closed).
[[noreturn]] void stop_on_calendar_fault(Statements& job, platform::Env& env, const Block& block, CalendarFault fault,
                                         const std::string& store_ext);

}  // namespace kv::calendar
