/*
 * Fills past calendar days with figures derived from a typical day. parse_day_figure checks a
 * FIELD=FIGURE text; book_days_before then scales the figure by the weekday and by a small shift
 * taken from the record number, and writes the day back. The figure stays text until then because
 * its decimals set the rounding. book_days_before converts it with std::stod, so it should come
 * from parse_day_figure.
 */
#include "tools/booked_days.h"

#include <chrono>
#include <cmath>
#include <string_view>

#include "base/run_error.h"
#include "storefiles/fin_file.h"

namespace kv::tools {
namespace {

// A restaurant's week, Sunday first: quiet early in the week, busy at its end.
constexpr double kWeekday[] = {1.05, 0.90, 0.86, 0.94, 1.00, 1.18, 1.27};

int decimals_of(const std::string& figure) {
  const auto point = figure.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(figure.size() - point - 1);
}

bool digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The day of the week of a YYYYMMDD text; -1 when it is no date.
int weekday_of(const std::string& date) {
  // The digit check must come before stoi, which throws on text without a number.
  if (date.size() != 8 || !digits(date)) return -1;
  using namespace std::chrono;
  const year_month_day day{year{std::stoi(date.substr(0, 4))},
                           month{static_cast<unsigned>(std::stoi(date.substr(4, 2)))},
                           std::chrono::day{static_cast<unsigned>(std::stoi(date.substr(6, 2)))}};
  // 20230230 gets this far and is refused by ok(). c_encoding counts from Sunday as 0, the order
  // of kWeekday.
  return day.ok() ? static_cast<int>(weekday{sys_days{day}}.c_encoding()) : -1;
}

}  // namespace

DayFigure parse_day_figure(const std::string& text) {
  const auto equals = text.find('=');
  const std::string field = text.substr(0, equals == std::string::npos ? 0 : equals);
  const std::string figure = equals == std::string::npos ? "" : text.substr(equals + 1);
  const auto point = figure.find('.');
  const bool number = digits(figure.substr(0, point)) &&
                      (point == std::string::npos || digits(std::string_view(figure).substr(point + 1)));
  // Refuses "5=", "5=1.", "5=.5" and signs; at most two digits keep stoi in range.
  if (!digits(field) || field.size() > 2 || !number)
    throw RunError(2, "expected FIELD=FIGURE (5=180, 1=2208.89), not \"" + text + "\"");
  const int f = std::stoi(field);
  if (f < 1 || f >= storefiles::kOverShortField) throw RunError(2, "field " + field + " is not a financial field 1-84");
  return {f, figure};
}

int book_days_before(platform::FileSystem& fs, const std::string& path, const std::string& until,
                     const std::vector<DayFigure>& figures) {
  storefiles::FinFile fin(fs, path);
  int written = 0;
  for (int r = 1; r <= storefiles::kCalendarRecords && r <= fin.record_count(); ++r) {
    auto day = fin.read(r);
    const std::string date = day.date_text();
    const int weekday = weekday_of(date);
    // Eight-digit dates sort as text in date order, so `until` must have the same form.
    if (weekday < 0 || date >= until) continue;
    // Within 4 % either way of the weekday's figure, the same on every run.
    const double factor = kWeekday[weekday] * (1 + 0.01 * ((r * 7) % 9 - 4));
    for (const auto& f : figures) {
      const double scale = std::pow(10.0, decimals_of(f.figure));
      // Record 1 on a Sunday: the shift is 7 % 9 - 4 = 3, the factor 1.05 * 1.03 = 1.0815, so 180
      // becomes 195 and 2208.89 becomes 2388.91.
      day.set_field(f.field, std::round(std::stod(f.figure) * factor * scale) / scale);
    }
    fin.write(r, day);
    ++written;
  }
  return written;
}

}  // namespace kv::tools
