#include "night/night_config.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "base/date_digits.h"
#include "night/trading_day.h"

namespace kv::night {
namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool whole_number(const std::string& text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

double seconds(const std::string& value) {
  double out = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
  if (ec != std::errc() || end != value.data() + value.size() || !(out > 0))
    throw std::invalid_argument("not a number of seconds: " + value);
  return out;
}

void set(NightConfig& config, const std::string& key, const std::string& value) {
  if (key == "block") {
    if (value.empty()) throw std::invalid_argument("empty block path");
    config.block_path = value;
  } else if (key == "stores") {
    config.stores.clear();
    for (const auto& w : words(value)) {
      int store = 0;
      auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), store);
      if (ec != std::errc() || end != w.data() + w.size() || store < 1 || store > 32)
        throw std::invalid_argument("store not in 1-32: " + w);
      for (int s : config.stores)
        if (s == store) throw std::invalid_argument("store " + w + " named twice");
      config.stores.push_back(store);
    }
  } else if (key == "jobs") {
    config.jobs = words(value);
    if (config.jobs.empty()) throw std::invalid_argument("no jobs");
    for (std::size_t i = 1; i < config.jobs.size(); ++i)
      if (is_poll(config.jobs[i])) throw std::invalid_argument("the poll can only be the first job");
  } else if (key == "lines") {
    config.lines = words(value);
  } else if (key == "store_lines") {
    config.store_lines.clear();
    for (const auto& w : words(value)) {
      const auto colon = w.find(':');
      int store = 0, line = 0;
      if (colon == std::string::npos || !whole_number(w.substr(0, colon), store) ||
          !whole_number(w.substr(colon + 1), line) || store < 1 || store > 32 || line < 1)
        throw std::invalid_argument("store_lines takes STORE:LINE pairs: " + w);
      config.store_lines[store] = line;
    }
  } else if (key == "day_ends") {
    const auto minutes = parse_clock_time(value);
    if (!minutes) throw std::invalid_argument("day_ends is HH:MM (00:00-23:59): " + value);
    config.day_ends = *minutes;
  } else if (key == "poll_date") {
    if (!(value.size() == 4 && all_digits(value))) throw std::invalid_argument("poll_date is MMDD: " + value);
    config.poll_date = value;
  } else if (key == "year_text") {
    if (!(value.size() == 4 && all_digits(value))) throw std::invalid_argument("year_text is YYYY: " + value);
    config.year_text = value;
  } else if (key == "night_dir") {
    if (value.empty()) throw std::invalid_argument("empty night_dir");
    config.night_dir = value;
  } else if (key == "second_call") {
    if (value != "yes" && value != "no") throw std::invalid_argument("second_call is yes or no");
    config.second_call = value == "yes";
  } else if (key == "poll_limit") {
    config.poll_limit = seconds(value);
  } else if (key == "job_limit") {
    config.job_limit = seconds(value);
  } else {
    throw std::invalid_argument("unknown setting " + key);
  }
}

}  // namespace

bool is_poll(const std::string& job) {
  if (job.size() != 8) return false;
  for (std::size_t i = 0; i < job.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(job[i])) != kPollJob[i]) return false;
  return true;
}

NightConfig parse_night_config(const std::string& text) {
  NightConfig config;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    try {
      if (eq == std::string::npos) throw std::invalid_argument("no '='");
      set(config, trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    } catch (const std::invalid_argument& e) {
      throw ConfigError("line " + std::to_string(number) + ": " + e.what());
    }
  }
  const std::size_t lines = std::max<std::size_t>(config.lines.size(), 1);
  for (const auto& [store, line] : config.store_lines)
    if (static_cast<std::size_t>(line) > lines)
      throw ConfigError("store_lines: store " + std::to_string(store) + " on line " + std::to_string(line) + ", of " +
                        std::to_string(lines));
  return config;
}

std::vector<int> night_stores(const NightConfig& config, const Block& installation) {
  auto has_ext = [&](int store) { return !installation.store_table[store][7].empty(); };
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
