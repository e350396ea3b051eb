/*
 * Turns a command line into a calendar plan, has the whole calendar built in memory and then puts
 * it in the target file with one replace. run_kvcalendar works in two stages: the first reads
 * options and operands and ends in a usage error when one is bad, the second builds, checks the
 * target and writes. The write comes last, so a bad plan or a refused target leaves an existing
 * file as it was. parse_tool_date reads both date options, so they accept the same forms and the
 * same years.
 */
#include "tools/kvcalendar.h"

#include <cctype>
#include <ostream>
#include <stdexcept>

#include "base/date_digits.h"
#include "base/run_error.h"
#include "calendar/calendar_builder.h"
#include "frame/command_line.h"
#include "storefiles/store_path.h"

namespace kv::tools {

namespace {

constexpr platform::ProgramTexts kTexts{"kvcalendar",
                                        "--start DATE [--orientation D|W|A] [--periods LIST [--repeat N]]\n"
                                        "                  [--business-day DATE] [--replace] FILE",
                                        "Writes the 450-record financial calendar KVDFIN of a store for one year.\n"};

constexpr platform::OptionSpec kOptions[] = {
    {"start", 0, "DATE", "first day of the financial year (YYYYMMDD, YYYY-MM-DD or MM/DD/YYYY)"},
    {"orientation", 0, "X", "posting orientation: D daily (default), W weekly, A automatic"},
    {"periods", 0, "LIST", "period lengths joined by \"-\": weeks (4-4-5) or days (30d)"},
    {"repeat", 0, "N", "repeat the list N times (default: 4-4-5 repeated 4 times)"},
    {"business-day", 0, "DATE", "last reached day (default: the year start)"},
    {"replace", 0, nullptr, "write over an existing file"},
};

}  // namespace

// Length and separators pick the form. The dashed form loses its dashes and shares the parser of
// the plain one, so 2024-02-29 is read as 20240229. A text that fits no form leaves the date empty
// and falls out at the range test below.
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
  // Going to a day number and back gives the real day the number stands for: 20230431 comes back
  // as 20230501, differs from what was read and is refused.
  if (days::calendar_date_text(days::day_number(*date)) != expected) return std::nullopt;
  return date;
}

int run_kvcalendar(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  const platform::CommandLine line = platform::read_command_line(args, kTexts, kOptions, out, err);
  if (line.exit_status) return *line.exit_status;
  calendar::CalendarPlan plan;
  std::optional<days::Date> start;
  std::string list = "4-4-5";
  // Zero means no count, so --repeat 0 acts like leaving the option out.
  int repeat = 0;
  const bool list_given = line.has("periods"), replace = line.has("replace");
  std::string file;
  try {
    for (const auto& [name, v] : line.given) {
      if (name == "start") {
        start = parse_tool_date(v);
        if (!start) throw std::invalid_argument("--start: not a date: " + v);
      } else if (name == "orientation") {
        if (v.size() != 1) throw std::invalid_argument("--orientation must be D, W or A");
        plan.orientation = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
      } else if (name == "periods") {
        list = v;
      } else if (name == "repeat") {
        // Two digits at most limit the count to 99 and keep std::stoi from overflowing.
        if (!all_digits(v) || v.size() > 2) throw std::invalid_argument("--repeat: not a count: " + v);
        repeat = std::stoi(v);
      } else if (name == "business-day") {
        plan.business_day = parse_tool_date(v);
        if (!plan.business_day) throw std::invalid_argument("--business-day: not a date: " + v);
      }
    }
    if (line.operands.size() > 1) throw std::invalid_argument("only one file, please");
    if (!start) throw std::invalid_argument("--start is needed");
    if (line.operands.empty()) throw std::invalid_argument("no file named");
    file = line.operands[0];
    plan.start = *start;
    // Without a count, a given list is used once and the default list four times. No options give
    // twelve periods of 4 x 13 = 52 weeks; --periods 30d alone gives one period of 30 days;
    // --repeat 2 alone gives 4-4-5 twice, 26 weeks.
    plan.period_days = calendar::parse_period_list(list, repeat > 0 ? repeat : (list_given ? 1 : 4));
  } catch (const std::invalid_argument& e) {
    return platform::usage_error(kTexts, e.what(), err);
  }
  try {
    calendar::CalendarSummary summary;
    const std::string bytes = calendar::build_calendar(plan, &summary);
    // This check comes before the size test and applies with --replace too.
    storefiles::refuse_unplain_store_file(fs, file, platform::PathMode::Exact);
    // The test is for content, not for existence: a file of zero bytes is written over without
    // --replace.
    if (!replace && fs.size(file, platform::PathMode::Exact) > 0) {
      err << "kvcalendar: " << file << " exists; --replace writes over it\n";
      return 1;
    }
    fs.replace_file(file, bytes, platform::PathMode::Exact);
    // A float holds whole numbers exactly up to 16777216, so adding days to a day number of that
    // range loses nothing. Both ends of the year count, hence days - 1, and business_record counts
    // from 1, so record 1 prints the start day itself.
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
