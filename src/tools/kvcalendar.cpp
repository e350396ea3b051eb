#include "tools/kvcalendar.h"

#include <cctype>
#include <ostream>
#include <stdexcept>

#include "close/postdate.h"
#include "finpost/fin_file.h"
#include "frame/run_error.h"

namespace kv::tools {

namespace {

using finpost::FinRecord;
using finpost::kCalendarRecords;

constexpr int kMaxPeriods = 20;

bool all_digits(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void write_usage(std::ostream& out) {
  out << "Usage: kvcalendar --start DATE [--orientation D|W|A] [--periods LIST [--repeat N]]\n"
         "                  [--business-day DATE] [--replace] FILE\n"
         "Writes the 450-record financial calendar KVDFIN of a store for one year.\n"
         "  --start DATE         first day of the financial year (YYYYMMDD, YYYY-MM-DD or MM/DD/YYYY)\n"
         "  --orientation X      posting orientation: D daily (default), W weekly, A automatic\n"
         "  --periods LIST       period lengths joined by \"-\": weeks (4-4-5) or days (30d)\n"
         "  --repeat N           repeat the list N times (default: 4-4-5 repeated 4 times)\n"
         "  --business-day DATE  last reached day (default: the year start)\n"
         "  --replace            write over an existing file\n";
}

FinRecord day_record(float day, int period, int week, int current_period, bool reached) {
  FinRecord record = FinRecord::blank();
  record.set_date_text(days::calendar_date_text(day));
  record.set_period(static_cast<std::int16_t>(period));
  record.set_week(static_cast<std::int16_t>(week));
  record.set_day_name(days::weekday_name(days::weekday_index(day)));
  record.set_reached(reached ? 'C' : ' ');
  record.set_status(reached ? finpost::kStatusReached : finpost::kStatusFuture);
  if (period == current_period) record.set_period_mark('C');
  if (period == current_period - 1) record.set_period_mark('P');
  return record;
}

FinRecord empty_slot() {
  FinRecord record = FinRecord::blank();
  record.set_status(finpost::kStatusEmpty);
  return record;
}

}  // namespace

std::vector<int> parse_period_list(const std::string& list, int repeat) {
  if (repeat < 1) throw std::invalid_argument("--repeat must be 1 or more");
  std::vector<int> once;
  std::size_t pos = 0;
  while (pos <= list.size()) {
    const std::size_t dash = list.find('-', pos);
    std::string item = list.substr(pos, dash == std::string::npos ? std::string::npos : dash - pos);
    const bool in_days = !item.empty() && (item.back() == 'd' || item.back() == 'D');
    if (in_days) item.pop_back();
    if (!all_digits(item) || item.size() > 3) throw std::invalid_argument("bad period length in \"" + list + "\"");
    const int length = std::stoi(item) * (in_days ? 1 : 7);
    if (length < 1) throw std::invalid_argument("a period of no days in \"" + list + "\"");
    once.push_back(length);
    if (dash == std::string::npos) break;
    pos = dash + 1;
  }
  std::vector<int> all;
  for (int i = 0; i < repeat; ++i) all.insert(all.end(), once.begin(), once.end());
  return all;
}

std::optional<days::Date> parse_tool_date(const std::string& text) {
  std::optional<days::Date> date;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    date = days::parse_calendar_date(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2));
  } else if (text.size() == 10 && text[2] == '/') {
    date = days::parse_date_text(text);
  } else if (text.size() == 8) {
    date = days::parse_calendar_date(text);
  }
  if (!date || date->year < 1980 || date->year > 2099) return std::nullopt;
  // Reject days a month does not have (31 April would read as 1 May).
  const std::string expected = days::digits(4, date->year) + days::digits(2, date->month) + days::digits(2, date->day);
  if (days::calendar_date_text(days::day_number(*date)) != expected) return std::nullopt;
  return date;
}

std::string build_calendar(const CalendarSpec& spec, CalendarSummary* summary) {
  if (!close::valid_orientation(spec.orientation)) throw std::invalid_argument("orientation must be D, W or A");
  const int periods = static_cast<int>(spec.period_days.size());
  if (periods < 1 || periods > kMaxPeriods) {
    throw std::invalid_argument("a calendar has 1 to 20 periods, not " + std::to_string(periods));
  }
  int total = 0;
  for (int length : spec.period_days) total += length;
  if (total > kCalendarRecords) {
    throw std::invalid_argument("the periods take " + std::to_string(total) + " days; the calendar holds 450");
  }
  const float start = days::day_number(spec.start);
  const float business = spec.business_day ? days::day_number(*spec.business_day) : start;
  const int business_record = static_cast<int>(business - start) + 1;
  if (business_record < 1 || business_record > total) {
    throw std::invalid_argument("the business day lies outside the defined periods");
  }

  // Period of every day, to know the business day's period first.
  std::vector<int> period_of(static_cast<std::size_t>(total) + 1, 0);
  int r = 1;
  for (int p = 1; p <= periods; ++p) {
    for (int i = 0; i < spec.period_days[static_cast<std::size_t>(p - 1)]; ++i) period_of[static_cast<std::size_t>(r++)] = p;
  }
  const int current_period = period_of[static_cast<std::size_t>(business_record)];

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(kCalendarRecords) * finpost::kFinRecordLength);
  for (r = 1; r <= kCalendarRecords; ++r) {
    FinRecord record = r <= total ? day_record(start + static_cast<float>(r - 1),
                                               period_of[static_cast<std::size_t>(r)], (r - 1) / 7 + 1,
                                               current_period, r <= business_record)
                                  : empty_slot();
    if (r == 1) record.set_orientation(spec.orientation);
    bytes.append(record.data(), finpost::kFinRecordLength);
  }
  if (summary) *summary = CalendarSummary{total, periods, business_record};
  return bytes;
}

int run_kvcalendar(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    write_usage(out);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "kvcalendar 1.0\n";
    return 0;
  }
  CalendarSpec spec;
  std::optional<days::Date> start;
  std::string list = "4-4-5";
  int repeat = 0;
  bool list_given = false, replace = false;
  std::string file;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
        return args[++i];
      };
      if (a == "--start") {
        start = parse_tool_date(value());
        if (!start) throw std::invalid_argument("--start: not a date: " + args[i]);
      } else if (a == "--orientation") {
        const std::string& v = value();
        if (v.size() != 1) throw std::invalid_argument("--orientation must be D, W or A");
        spec.orientation = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
      } else if (a == "--periods") {
        list = value();
        list_given = true;
      } else if (a == "--repeat") {
        const std::string& v = value();
        if (!all_digits(v) || v.size() > 2) throw std::invalid_argument("--repeat: not a count: " + v);
        repeat = std::stoi(v);
      } else if (a == "--business-day") {
        spec.business_day = parse_tool_date(value());
        if (!spec.business_day) throw std::invalid_argument("--business-day: not a date: " + args[i]);
      } else if (a == "--replace") {
        replace = true;
      } else if (!a.empty() && a[0] == '-') {
        throw std::invalid_argument("unknown option " + a);
      } else if (file.empty()) {
        file = a;
      } else {
        throw std::invalid_argument("only one file, please");
      }
    }
    if (!start) throw std::invalid_argument("--start is needed");
    if (file.empty()) throw std::invalid_argument("no file named");
    spec.start = *start;
    spec.period_days = parse_period_list(list, repeat > 0 ? repeat : (list_given ? 1 : 4));
  } catch (const std::invalid_argument& e) {
    err << "kvcalendar: " << e.what() << "\n";
    write_usage(err);
    return 2;
  }
  try {
    CalendarSummary summary;
    const std::string bytes = build_calendar(spec, &summary);
    if (!replace && fs.size(file, platform::PathMode::Exact) > 0) {
      err << "kvcalendar: " << file << " exists; --replace writes over it\n";
      return 1;
    }
    fs.replace_file(file, bytes, platform::PathMode::Exact);
    const float start_day = days::day_number(spec.start);
    out << file << ": " << summary.periods << " periods, " << summary.days << " days, "
        << days::date_text(start_day) << " to " << days::date_text(start_day + static_cast<float>(summary.days - 1))
        << ", business day " << days::date_text(start_day + static_cast<float>(summary.business_record - 1))
        << ", orientation " << spec.orientation << "\n";
    return 0;
  } catch (const std::invalid_argument& e) {
    err << "kvcalendar: " << e.what() << "\n";
    return 2;
  } catch (const RunError& e) {
    err << "kvcalendar: " << file << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace kv::tools
