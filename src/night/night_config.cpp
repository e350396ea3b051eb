/*
 * Turns the text of the settings file into a NightConfig and a list of faults, going on past a bad
 * line. read_night_settings splits each line into key and value and hands them to set, which
 * either stores the value or throws Refused; the catch around it makes that a SettingFault with
 * its place. The check of store_lines against lines comes after the loop, as the two may stand in
 * either order. parse_night_config uses the same reading but throws if there is a fault, and
 * night_stores settles the stores against the block's store table.
 */
#include "night/night_config.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "base/date_digits.h"
#include "platform/serial/serial_rfc2217.h"
#include "night/trading_day.h"

namespace kv::night {
namespace {

// The carriage return is among the trimmed characters so that a file with CRLF line ends reads the
// same as one with LF.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A line or value of the file as a fault shows it: at most 100 bytes, so
// that a file that is not text gives short lines.
constexpr std::size_t kShownBytes = 100;
std::string shown(const std::string& text) {
  return text.size() <= kShownBytes ? text : text.substr(0, kShownBytes) + "...";
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// from_chars stops at the first byte that does not fit, so the end is compared too: "12x" reads as
// 12 but is refused, as are a leading space or plus sign and a number too large for int.
bool whole_number(const std::string& text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A value the night cannot take: what is wrong, and what to write instead.
struct Refused {
  std::string problem;
  std::string instead;
};

double seconds(const std::string& key, const std::string& value) {
  double out = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  // Written as !(out > 0) rather than out <= 0, since from_chars also reads "nan", for which both
  // comparisons are false.
  if (ec != std::errc() || end != value.data() + value.size() || !(out > 0))
    throw Refused{"not a number of seconds: " + value, "write a number of seconds above 0, e.g. " + key + " = 900"};
  return out;
}

// Each branch checks the whole value before it assigns, and what it builds is local until then, so
// a value refused halfway leaves the setting as it was: "stores = 1 2 40" throws at 40 and does
// not leave 1 and 2 behind.
void set(NightConfig& config, const std::string& key, const std::string& value) {
  if (key == "block") {
    if (value.empty()) throw Refused{"empty block path", "write the block file's path, e.g. block = KVBLOCK"};
    config.block_path = value;
  } else if (key == "stores") {
    // An empty value passes and leaves the list empty, which night_stores takes as every store
    // with an extension.
    std::vector<int> stores;
    for (const auto& w : words(value)) {
      int store = 0;
      if (!whole_number(w, store) || store < 1 || store > 32)
        throw Refused{"store not in 1-32: " + w, "write store numbers 1-32 apart by spaces, e.g. stores = 1 2 3"};
      for (int s : stores)
        if (s == store) throw Refused{"store " + w + " named twice", "name each store once"};
      stores.push_back(store);
    }
    config.stores = stores;
  } else if (key == "jobs") {
    auto jobs = words(value);
    if (jobs.empty())
      throw Refused{"no jobs", "write the jobs in order, e.g. jobs = KV0PNCR3 KV0DNCR3 KV0INT KV0CLOSE"};
    for (std::size_t i = 1; i < jobs.size(); ++i)
      if (is_poll(jobs[i]))
        throw Refused{"the poll can only be the first job", "put " + std::string(kPollJob) + " first or leave it out"};
    config.jobs = jobs;
  } else if (key == "lines") {
    auto lines = words(value);
    for (const auto& l : lines)
      if (!platform::parse_rfc2217_setting(l) && (l.size() < 2 || l[0] != '/' || l.back() == '/'))
        throw Refused{"not a port: " + l,
                      "write device paths or network serial ports, e.g. lines = /dev/ttyS0 rfc2217://10.0.0.5:4001"};
    config.lines = lines;
  } else if (key == "store_lines") {
    std::map<int, int> pins;
    for (const auto& w : words(value)) {
      const auto colon = w.find(':');
      int store = 0, line = 0;
      // The missing colon is tested first, because npos + 1 wraps to 0 and the whole word would be
      // read as the line number. The upper limit of the line is left to read_night_settings, which
      // knows the number of lines only after the whole text is read.
      if (colon == std::string::npos || !whole_number(w.substr(0, colon), store) ||
          !whole_number(w.substr(colon + 1), line) || store < 1 || store > 32 || line < 1)
        throw Refused{"store_lines takes STORE:LINE pairs: " + w, "write e.g. store_lines = 3:1 4:2"};
      pins[store] = line;
    }
    config.store_lines = pins;
  } else if (key == "day_ends") {
    const auto minutes = parse_clock_time(value);
    if (!minutes)
      throw Refused{"day_ends is HH:MM (00:00-23:59): " + value,
                    "write the hour the trading day ends, e.g. day_ends = 12:00"};
    config.day_ends = *minutes;
  } else if (key == "poll_date") {
    if (!(value.size() == 4 && all_digits(value)))
      throw Refused{"poll_date is MMDD: " + value, "write the day the poll covers as MMDD, e.g. poll_date = 0104"};
    config.poll_date = value;
  } else if (key == "year_text") {
    if (!(value.size() == 4 && all_digits(value)))
      throw Refused{"year_text is YYYY: " + value, "write the poll day's year as YYYY, e.g. year_text = 1988"};
    config.year_text = value;
  } else if (key == "night_dir") {
    if (value.empty()) throw Refused{"empty night_dir", "write a directory, e.g. night_dir = night"};
    config.night_dir = value;
  } else if (key == "second_call") {
    if (value != "yes" && value != "no") throw Refused{"second_call is yes or no", "write second_call = yes or no"};
    config.second_call = value == "yes";
  } else if (key == "poll_limit") {
    config.poll_limit = seconds(key, value);
  } else if (key == "job_limit") {
    config.job_limit = seconds(key, value);
  } else if (key == "desk_jobs") {
    int jobs = 0;
    if (!whole_number(value, jobs) || jobs < 1 || jobs > 32)
      throw Refused{"desk_jobs is a number of stores from 1 to 32: " + value,
                    "write how many stores' jobs after the poll may run at once, e.g. desk_jobs = 4"};
    config.desk_jobs = jobs;
  } else {
    throw Refused{"unknown setting " + shown(key),
                  "use block, stores, jobs, lines, store_lines, day_ends, poll_date, year_text, night_dir, second_call, "
                  "poll_limit, job_limit or desk_jobs"};
  }
}

}  // namespace

// The length test comes first because the loop indexes kPollJob by the length of job; 8 is the
// length of that name. Only job is raised to capitals, so kPollJob has to stay in capitals.
bool is_poll(const std::string& job) {
  if (job.size() != 8) return false;
  for (std::size_t i = 0; i < job.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(job[i])) != kPollJob[i]) return false;
  return true;
}

std::string fault_text(const SettingFault& f) {
  std::string out = f.file.empty() ? "night settings" : f.file;
  if (f.line > 0) out += ":" + std::to_string(f.line);
  out += ": ";
  if (!f.key.empty()) out += f.key + " = " + f.value + ": ";
  out += f.problem;
  if (!f.instead.empty()) out += "; " + f.instead;
  // One line on a terminal whatever the file holds: control bytes are
  // shown, never sent.
  std::string line;
  for (const char c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      line += c;
    } else {
      // Four characters and the closing NUL: a tab becomes \x09. Bytes from 0x80 up do not come
      // here, so UTF-8 text stays readable.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      line += hex;
    }
  }
  return line;
}

void order_faults(std::vector<SettingFault>& faults, const std::string& settings_file) {
  std::stable_sort(faults.begin(), faults.end(), [&](const SettingFault& a, const SettingFault& b) {
    const bool a_other = a.file != settings_file, b_other = b.file != settings_file;
    // When just one of the two is from the settings file, b_other is true exactly if a is that
    // one, which puts it first. The sort is stable, so faults of one line keep the order they were
    // found in.
    if (a_other != b_other) return b_other;
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
}

NightSettings read_night_settings(const std::string& text, const std::string& file) {
  NightSettings out;
  NightConfig& config = out.config;
  config.file = file;
  if (text.find('\0') != std::string::npos) {
    out.faults.push_back({file, 0, "", "", "holds NUL bytes: it is not a text file",
                          "give --config a text file of key = value lines (see demo/night.conf)"});
    return out;
  }
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      out.faults.push_back({file, number, "", "", "no '=' in \"" + shown(line) + "\"", "write key = value"});
      continue;
    }
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    try {
      set(config, key, value);
      // Reached only if set did not throw, so given points to the last accepted line of a key, not
      // to a refused one after it.
      config.given[key] = {number, value};
    } catch (const Refused& r) {
      out.faults.push_back({file, number, shown(key), shown(value), r.problem, r.instead});
    }
  }
  // Against the lines as given: with `lines` refused there is nothing to
  // count, and one line of the file is one fault however many stores it pins.
  const bool lines_refused = std::any_of(out.faults.begin(), out.faults.end(),
                                         [](const SettingFault& f) { return f.key == "lines"; });
  const std::size_t lines = std::max<std::size_t>(config.lines.size(), 1);
  std::string beyond;
  int beyond_count = 0;
  // The count goes up for each pin beyond the lines, but only the first three are spelled out:
  // with five of them the text ends in "and 2 more".
  for (const auto& [store, line] : config.store_lines)
    if (static_cast<std::size_t>(line) > lines && !lines_refused && beyond_count++ < 3)
      beyond += (beyond.empty() ? "store " : ", store ") + std::to_string(store) + " on line " + std::to_string(line);
  if (beyond_count > 0) {
    if (beyond_count > 3) beyond += " and " + std::to_string(beyond_count - 3) + " more";
    const auto& place = config.given["store_lines"];
    out.faults.push_back({file, place.line, "store_lines", place.value,
                          beyond + ", of " + std::to_string(lines) + (lines == 1 ? " line" : " lines"),
                          "name a line 1-" + std::to_string(lines) + " of lines"});
  }
  return out;
}

NightConfig parse_night_config(const std::string& text) {
  NightSettings settings = read_night_settings(text, "");
  if (!settings.faults.empty()) {
    const SettingFault& f = settings.faults.front();
    throw ConfigError((f.line ? "line " + std::to_string(f.line) + ": " : std::string()) + f.problem);
  }
  return settings.config;
}

std::vector<int> night_stores(const NightConfig& config, const Block& installation) {
  auto has_ext = [&](int store) { return !installation.store_table[store][7].empty(); };
  // Named stores keep the order they were written in, while those from the table come in rising
  // order. The store number indexes the table directly; set lets only 1-32 through.
  if (!config.stores.empty()) {
    for (int store : config.stores)
      if (!has_ext(store)) throw ConfigError("store " + std::to_string(store) + " has no extension in the store table");
    return config.stores;
  }
  std::vector<int> out;
  for (int store = 1; store <= 32; ++store)
    if (has_ext(store)) out.push_back(store);
  if (out.empty()) throw ConfigError("no store of the store table has an extension");
  return out;
}

}  // namespace kv::night
