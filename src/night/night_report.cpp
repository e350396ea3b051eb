/*
 * Gathers what the night knows of each store, from its StoreNight, its block, the state log and
 * its kept day, into one NightReport and writes that out as pages and data files. The report is
 * filled for all stores before the first page is written, because each store's page is given the
 * whole report. After the night's own files, its totals are merged into the list of nights, from
 * which the history page is made again. That list is read back by the same code that writes it, so
 * night_line and entry_of must agree on the fields.
 */
#include "night/night_report.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "base/run_error.h"
#include "night/trading_day.h"
#include "report/day_totals.h"
#include "report/store_day_file.h"
#include "report/store_day_reader.h"

namespace kv::night {
namespace {

// Store table field 2: the store's name as the menu keeps it.
constexpr std::size_t kStoreNameField = 2;
constexpr std::size_t kTimestamp = 19;  // "1988-01-05 00:31:20" of a state log line

// When the call that brought the store's day came back: the last poll call
// the state log has as done with the register's tables ("done Y"); a call
// that failed brought nothing.
std::string polled_at(const std::string& journal, const NightConfig& config, int store) {
  // The first poll job in the list gives the name to look for; a night without one has no poll
  // time.
  const auto poll = std::find_if(config.jobs.begin(), config.jobs.end(), is_poll);
  if (poll == config.jobs.end()) return "";
  // The blank after the number keeps the stores apart: "store 3 " is not found in a line of store
  // 31.
  const std::string head = "store " + std::to_string(store) + " " + *poll + " call ";
  std::string at;
  std::istringstream lines(journal);
  for (std::string line; std::getline(lines, line);) {
    const auto found = line.find(head);
    // The store text must start after the 19 characters of the stamp, so the substr below takes
    // nothing but date and time.
    if (found == std::string::npos || found < kTimestamp) continue;
    const auto done = line.find(" done Y", found + head.size());
    // Each later match replaces the earlier one. Of the stamp "1988-01-04 23:30:00.000" the first
    // 19 characters are kept, which drops the milliseconds.
    if (done != std::string::npos) at = line.substr(0, kTimestamp);
  }
  return at;
}

// For store 7 and no settings file named: "kv0dque night --config night.conf --again 7".
std::string next_step(const NightConfig& config, const StoreNight& s) {
  const std::string settings = config.file.empty() ? "night.conf" : config.file;
  return "kv0dque night --config " + settings + " --again " + std::to_string(s.store);
}

// night_dir/nights.txt, a line per night kept, is what the history page is
// made of: "19880105 19880104 32 30 70483.1 9522.5" (poll day, trading day,
// stores, finished, net sales, labour cost; "-" for none).
std::string night_line(const NightReport& report) {
  // A store can count as finished and still have no kept day, so the two are counted apart; `any`
  // tells a night without figures ("- -") from one whose sums are zero.
  int finished = 0;
  bool any = false;
  DayTotals all;
  for (const auto& s : report.stores) {
    if (s.finished) ++finished;
    if (!s.day) continue;
    any = true;
    const DayTotals t = day_totals(*s.day);
    all.net_sales += t.net_sales;
    all.labour_cost += t.labour_cost;
  }
  const std::string day = trading_day(report);
  std::ostringstream out;
  // 17 significant digits are enough for a double to come back unchanged when entry_of reads it
  // with stod.
  out.precision(17);
  out << report.date << " " << (day.empty() ? "-" : day) << " " << report.stores.size() << " " << finished << " ";
  if (any)
    out << all.net_sales << " " << all.labour_cost;
  else
    out << "- -";
  return out.str();
}

// Gives nothing for a line with fewer than six fields, a date not eight characters long or an
// amount stod cannot read. A "-" leaves its field of the entry unset.
std::optional<NightEntry> entry_of(const std::string& line) {
  std::istringstream in(line);
  NightEntry e;
  std::string day, net, cost;
  if (!(in >> e.date >> day >> e.stores >> e.finished >> net >> cost) || e.date.size() != 8) return std::nullopt;
  if (day != "-") e.trading_day = day;
  try {
    if (net != "-") e.net_sales = std::stod(net);
    if (cost != "-") e.labour_cost = std::stod(cost);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return e;
}

// Rewrites the whole list from a map keyed by date: the nights come out in date order, of two
// lines for one date the later stays, and lines entry_of cannot read are dropped.
void write_history(platform::FileSystem& fs, const NightConfig& config, const NightReport& report) {
  std::string dir = config.night_dir;
  if (dir.empty() || dir.back() != '/') dir += '/';
  const std::string list = dir + "nights.txt";
  std::map<std::string, std::string> lines;
  if (auto text = fs.read_file(list, platform::PathMode::Exact)) {
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);)
      if (auto e = entry_of(line)) lines[e->date] = line;
  }
  // A night reported again, say 19880105 after a store was called once more, replaces its own line
  // instead of adding a second.
  lines[report.date] = night_line(report);
  std::string text;
  std::vector<NightEntry> nights;
  for (const auto& [date, line] : lines) {
    // A night whose directory was removed is no longer kept.
    if (date != report.date && !fs.exists(dir + date + "/index.html", platform::PathMode::Exact)) continue;
    text += line + "\n";
    // Lines from the file have been through entry_of already; the new one parses as long as
    // report.date has eight characters, a four-digit year and MMDD.
    nights.push_back(*entry_of(line));
  }
  fs.replace_file(list, text, platform::PathMode::Exact);
  fs.replace_file(dir + "index.html", history_page(nights), platform::PathMode::Exact);
}

}  // namespace

void write_night_report(platform::FileSystem& fs, const NightFiles& files, const NightConfig& config,
                        const std::vector<StoreNight>& stores, const std::function<Block(int)>& block_of) {
  NightReport report;
  report.date = config.year_text + config.poll_date;
  if (config.trading_day) report.trading_day = yyyy(*config.trading_day) + mmdd(*config.trading_day);
  // Without a state log the text is empty, and so is each store's poll time.
  const std::string journal = fs.read_file(files.journal(), platform::PathMode::Exact).value_or("");
  for (const auto& s : stores) {
    StoreReport r;
    r.store = s.store;
    r.ext = s.ext;
    r.poll_result = s.poll_result;
    r.calls = s.calls;
    r.closed = s.closed;
    r.finished = s.finished(config);
    r.state = store_state_text(config, s);
    r.no_poll_days = s.no_poll_days;
    r.polled_at = polled_at(journal, config, s.store);
    if (!r.finished) r.next_step = next_step(config, s);
    const Block block = block_of(s.store);
    r.name = block.store_table[static_cast<std::size_t>(s.store)][kStoreNameField];
    // Asked only for a store that was called at least once. A RunError costs this store its list
    // of tables, not the night its report.
    try {
      if (s.calls > 0)
        r.tables_not_received =
            tables_not_received(fs, block.data_dir, s.ext, block.polled_flags[static_cast<std::size_t>(s.store)],
                                block.labour_option == "Y");
    } catch (const RunError&) {
      // The poll set-up cannot be read: the page says nothing of the tables.
    }
    // A store without a kept day keeps `day` empty, and night_line leaves it out of the sums.
    if (auto text = fs.read_file(files.day_path(s.store), platform::PathMode::Exact)) r.day = parse_kept_day(*text);
    report.stores.push_back(std::move(r));
  }
  for (const auto& r : report.stores)
    fs.replace_file(files.dir() + store_page_name(r.store), store_page(report, r), platform::PathMode::Exact);
  fs.replace_file(files.dir() + "index.html", index_page(report), platform::PathMode::Exact);
  fs.replace_file(files.dir() + "night.json", night_json(report), platform::PathMode::Exact);
  fs.replace_file(files.dir() + "night.csv", night_csv(report), platform::PathMode::Exact);
  write_history(fs, config, report);
}

}  // namespace kv::night
