#include "tools/kvcalendar.h"

#include <cctype>
#include <ostream>
#include <stdexcept>

#include "base/run_error.h"
#include "calendar/calendar_builder.h"

namespace kv::tools {

namespace {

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

}  // namespace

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
  calendar::CalendarPlan plan;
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
        plan.orientation = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
      } else if (a == "--periods") {
        list = value();
        list_given = true;
      } else if (a == "--repeat") {
        const std::string& v = value();
        if (!all_digits(v) || v.size() > 2) throw std::invalid_argument("--repeat: not a count: " + v);
        repeat = std::stoi(v);
      } else if (a == "--business-day") {
        plan.business_day = parse_tool_date(value());
        if (!plan.business_day) throw std::invalid_argument("--business-day: not a date: " + args[i]);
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
    plan.start = *start;
    plan.period_days = calendar::parse_period_list(list, repeat > 0 ? repeat : (list_given ? 1 : 4));
  } catch (const std::invalid_argument& e) {
    err << "kvcalendar: " << e.what() << "\n";
    write_usage(err);
    return 2;
  }
  try {
    calendar::CalendarSummary summary;
    const std::string bytes = calendar::build_calendar(plan, &summary);
    if (!replace && fs.size(file, platform::PathMode::Exact) > 0) {
      err << "kvcalendar: " << file << " exists; --replace writes over it\n";
      return 1;
    }
    fs.replace_file(file, bytes, platform::PathMode::Exact);
    const float start_day = days::day_number(plan.start);
    out << file << ": " << summary.periods << " periods, " << summary.days << " days, " << days::date_text(start_day)
        << " to " << days::date_text(start_day + static_cast<float>(summary.days - 1)) << ", business day "
        << days::date_text(start_day + static_cast<float>(summary.business_record - 1)) << ", orientation "
        << plan.orientation << "\n";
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
