/*
 * Turns the night's StoreNight records and its settings into text for people: a headline with a
 * table of stores, and a single log line per store. Both forms build on the same small helpers, so
 * a store's state, calls and unpolled days read alike in each. Nothing here keeps state or changes
 * a record, so the figures must be complete before the call; Night::run counts the tables of each
 * store just before it asks for the summary.
 */
#include "night/night_summary.h"

#include <cstdio>

#include "night/trading_day.h"

namespace kv::night {
namespace {

// Serves labour hours as well as amounts: 7.5 becomes "7.50".
std::string money(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Three calls give "1,2,3", which just fills the five-character calls column; a fourth pushes the
// rest of the row to the right.
std::string calls_text(int calls) {
  if (calls == 0) return "-";
  std::string out;
  for (int c = 1; c <= calls; ++c) out += (c > 1 ? "," : "") + std::to_string(c);
  return out;
}

std::string no_poll_list(const StoreNight& s) {
  std::string out;
  for (const auto& day : s.no_poll_days) out += (out.empty() ? "" : ", ") + day;
  return out;
}

}  // namespace

// Only 1 is singular, so 0 gives "0 stores"; the noun must form its plural with a plain "s".
std::string count_text(int n, const std::string& noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); }

// A stopped store never counts as finished, even with no job left, so its reason is not hidden by
// the first test.
std::string store_state_text(const NightConfig& config, const StoreNight& s) {
  if (s.finished(config)) return std::string("finished") + (s.note.empty() ? "" : ", " + s.note);
  if (s.stopped) return "not finished: " + s.why;
  return "not finished";
}

std::string night_summary(const NightConfig& config, const std::vector<StoreNight>& stores) {
  int finished = 0;
  for (const auto& s : stores) finished += s.finished(config) ? 1 : 0;
  std::string out = "Night of " + config.poll_date.substr(0, 2) + "-" + config.poll_date.substr(2, 2) + "-" +
                    config.year_text + ", trading day " + trading_day_text(config) + ": " +
                    count_text(static_cast<int>(stores.size()), "store") + ", " + std::to_string(finished) +
                    " finished, " +
                    std::to_string(static_cast<int>(stores.size()) - finished) + " not finished\n";
  char row[256];
  std::snprintf(row, sizeof row, "%5s %-4s %-4s %-5s %6s %12s %7s %8s %10s %-5s %s\n", "store", "ext", "poll", "calls",
                "tables", "net sales", "trans", "lab hrs", "lab cost", "close", "night");
  out += row;
  for (const auto& s : stores) {
    // Guards the sales, transaction and labour columns only. The tables column goes by the calls
    // made, so a store that was polled but has no figures still shows its count.
    const bool f = s.has_figures;
    // The night column is the store's cause in full, however long.
    std::snprintf(row, sizeof row, "%5d %-4s %-4s %-5s %6s %12s %7s %8s %10s %-5s ", s.store, s.ext.c_str(),
                  s.poll_result.empty() ? "-" : s.poll_result.c_str(), calls_text(s.calls).c_str(),
                  s.calls ? std::to_string(s.figures.tables).c_str() : "-",
                  f ? money(s.figures.net_sales).c_str() : "-",
                  f ? std::to_string(static_cast<long>(s.figures.transactions)).c_str() : "-",
                  f ? money(s.figures.labour_hours).c_str() : "-", f ? money(s.figures.labour_cost).c_str() : "-",
                  s.closed ? "done" : "-");
    // The state is joined outside the buffer because snprintf would cut the row at 255 characters.
    out += row + store_state_text(config, s) + "\n";
    if (!s.no_poll_days.empty()) out += "      no poll: " + no_poll_list(s) + " (closed, nothing posted)\n";
  }
  return out;
}

std::string trading_day_text(const NightConfig& config) {
  return config.trading_day ? shown_date(*config.trading_day) : "not known";
}

std::string syslog_line(const NightConfig& config, const StoreNight& s) {
  std::string out = "night " + config.year_text + config.poll_date + " (trading day " + trading_day_text(config) +
                    ") store " + std::to_string(s.store) + ": " + store_state_text(config, s) + "; poll " +
                    (s.poll_result.empty() ? "-" : s.poll_result) + " calls " + calls_text(s.calls);
  // Here the table count depends on the figures too, unlike in the summary's row.
  if (s.has_figures)
    out += "; tables " + std::to_string(s.figures.tables) + ", net sales " + money(s.figures.net_sales) + ", " +
           std::to_string(static_cast<long>(s.figures.transactions)) + " transactions, labour " +
           money(s.figures.labour_hours) + " h " + money(s.figures.labour_cost);
  out += s.closed ? "; closed" : "; not closed";
  if (!s.no_poll_days.empty()) out += "; no poll " + no_poll_list(s);
  return out;
}

}  // namespace kv::night
