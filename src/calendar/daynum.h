// Day numbers: every date the suite compares, counts or uses as a record
// position is a count of days on one running scale (the next day is + 1, a
// week later + 7). The close job, the posting-date routine, the posting job
// and the internal totals job must agree to the day, so every step below is
// done in single precision exactly as the suite always did; callers keep the
// results in double variables.
//
// Leap years are the years divisible by 4, with no century rule (1900 and
// 2100 are leap years). 1 January 1980 is day 723195.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date_digits.h"
#include "platform/files/files.h"

namespace kv::days {

// Day number of a date. A month outside 1-12 is RunError(5); a year whose
// whole value lies outside -32768..32767 is RunError(6) (the leap test takes
// the year as a 16-bit integer).
float day_number(float year, int month, int day);

// 0-6, 0 = Friday.
float weekday(float x);
// Weekday index 1-7 (1 = Friday ... 7 = Thursday); a day number too large
// to have a weekday in single precision is RunError(5).
int weekday_index(float x);
// "FRI", "SAT", "SUN", "MON", "TUE", "WED", "THU" for index 1-7; any other
// index is RunError(9).
std::string_view weekday_name(int index);

// The four-digit year of a day number (a whole number).
float year_of(float x);
// 1-366.
float day_of_year(float x);
// 1-12: the month in which the day of year falls in that year.
int month_of(float day_of_year, float year);
// 1-31. A month outside 1-12 is RunError(5).
float day_of_month(float year, int month, float day_of_year);

// The last `width` characters of the number-style text of value +
// 10,000,000,000, without its sign position: digits(2, 5) = "05",
// digits(4, 1988) = "1988". A negative width is RunError(5).
std::string digits(int width, double value);

// MM/DD/YYYY.
std::string date_text(float x);
// YYYYMMDD, as field 91 of a financial day record holds it.
std::string calendar_date_text(float x);

// The date of its parts (base/date_digits.h).
using kv::Date;

float day_number(const Date& date);

// Parsers of the date text forms. Each gives nullopt for a malformed text
// (wrong length, a non-digit where a digit belongs, a missing separator),
// for a part that reads as 0, and for a month above 12 or a day above 31,
// which no day number can stand for.

// System date, MM-DD-YYYY.
std::optional<Date> parse_system_date(std::string_view text);
// Calendar date text, YYYYMMDD; "00000000" marks an empty slot (nullopt).
std::optional<Date> parse_calendar_date(std::string_view text);
// Date text, MM/DD/YYYY ("undefined" in a period end list is nullopt).
std::optional<Date> parse_date_text(std::string_view text);
// The old system's readings of a two-digit year, kept as it read them:
// invoice and history date MMDDYY with the year 1900 + YY ("00" reads as 0
// and is invalid), and the poll date MMDD with the year "19" followed by the
// last two characters of the year text. Both are wrong after 1999: the jobs
// read these dates through the pivot of calendar/year_pivot.h instead.
std::optional<Date> parse_invoice_date(std::string_view text);
std::optional<Date> parse_poll_date(std::string_view mmdd, std::string_view year_text);

// Whole records in an open fixed-length file (length / record length,
// rounded down). The record file knows its own record length, so no table of
// record lengths by file number is needed.
inline std::int64_t record_count(platform::RecordFile& file) { return file.record_count(); }

}  // namespace kv::days
