// Date and time texts and the KV_NOW form.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/date_digits.h"
#include "platform/clock/clock.h"

namespace kv::platform {
namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// `m` must be 1 to 12, as it indexes the table.
int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `width` digits at text[pos].
bool digits(const std::string& text, std::size_t pos, int width, int& value) {
  if (pos + static_cast<std::size_t>(width) > text.size()) return false;
  const auto read = digits_value(std::string_view(text).substr(pos, static_cast<std::size_t>(width)));
  if (!read) return false;
  value = *read;
  return true;
}

}  // namespace

std::string date_text(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string time_text(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

double seconds_since_midnight(const LocalTime& t) { return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction; }

std::string kv_now_text(const LocalTime& t) {
  // Milliseconds cut, not rounded, so that the clock never runs ahead.
  int millis = static_cast<int>(std::floor(t.fraction * 1000.0));
  // A fraction of 1.0 would give 1000, four digits where the form has three.
  if (millis > 999) millis = 999;
  if (millis < 0) millis = 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, millis);
  return buf;
}

std::optional<LocalTime> parse_kv_now(const std::string& text) {
  LocalTime t;
  // The shortest form, "YYYY-MM-DD HH:MM:SS", is 19 characters; the size is tested first so that
  // the fixed positions can be read.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  if (!digits(text, 0, 4, t.year) || !digits(text, 5, 2, t.month) || !digits(text, 8, 2, t.day) ||
      !digits(text, 11, 2, t.hour) || !digits(text, 14, 2, t.minute) || !digits(text, 17, 2, t.second))
    return std::nullopt;
  if (text.size() > 19) {
    // A point needs at least one digit after it.
    if (text[19] != '.' || text.size() == 20) return std::nullopt;
    double scale = 0.1;
    for (std::size_t i = 20; i < text.size(); ++i) {
      char c = text[i];
      if (c < '0' || c > '9') return std::nullopt;
      // Each digit counts a tenth of the one before: ".25" adds 0.2 and 0.05.
      t.fraction += (c - '0') * scale;
      scale /= 10;
    }
    // A long run of nines can sum to 1.0 in a double; the fraction has to stay below 1.
    if (t.fraction >= 1.0) t.fraction = std::nextafter(1.0, 0.0);
  }
  // The month's range is tested before days_in_month uses it as an index.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

LocalTime add_seconds(const LocalTime& t, double seconds) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  double total = t.fraction + seconds;
  // floor, not a cut toward zero, keeps the fraction from going negative: a fraction of 0.2 and
  // -0.5 seconds make -0.3, which is -1 whole second and a fraction of 0.7.
  double whole = std::floor(total);
  // timegm and gmtime_r take the fields as UTC, so the system's time zone plays no part, and the
  // carry into minutes, days, months and years is theirs.
  std::time_t base = ::timegm(&tm) + static_cast<std::time_t>(whole);
  std::tm out{};
  ::gmtime_r(&base, &out);
  LocalTime r;
  r.year = out.tm_year + 1900;
  r.month = out.tm_mon + 1;
  r.day = out.tm_mday;
  r.hour = out.tm_hour;
  r.minute = out.tm_min;
  r.second = out.tm_sec;
  r.fraction = total - whole;
  // A total a hair below zero, less its floor of -1, can round to exactly 1.0.
  if (r.fraction >= 1.0) r.fraction = std::nextafter(1.0, 0.0);
  return r;
}

}  // namespace kv::platform
