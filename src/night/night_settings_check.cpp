/*
 * Tries the settings of a night against the calendar, the file system, the block file and the
 * program directory, and collects a fault with advice for whatever does not fit. Dates and night
 * directory are checked first and need nothing else; the store table, stores and jobs are checked
 * only once the block file has been parsed. Nothing is thrown for a fault found: each goes into
 * one CheckedNight, which also carries the parsed block and the list of stores.
 */
#include "night/night_settings_check.h"

#include <cctype>
#include <map>

#include "base/run_error.h"
#include "calendar/year_pivot.h"
#include "frame/block_file.h"
#include "platform/files/file_kind.h"
#include "platform/files/path_match.h"

namespace kv::night {
namespace {

// `month` must be 1 to 12, as it indexes the table. 1988 and 2000 give February 29 days, 1900
// gives it 28.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The cast to unsigned char is needed: tolower is undefined for a negative char, which a letter
// beyond ASCII can be.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One check of one night. It holds references to its arguments, so they must outlive it, and keeps
// the block file's text beside the parsed block so that faults can name a line in it.
class Check {
 public:
  Check(const NightConfig& config, platform::FileSystem& fs, platform::Processes& processes)
      : config_(config), fs_(fs), processes_(processes) {}

  // Goes on after a fault, so one run can show several. The result is moved out at the end, so
  // this can be called once per object.
  CheckedNight run() {
    check_dates();
    check_night_dir();
    if (load_block()) {
      check_store_table();
      check_stores();
      check_jobs();
    }
    return std::move(out_);
  }

 private:
  // A fault of a key of the settings file, at the line it was set on.
  void fault(const std::string& key, const std::string& problem, const std::string& instead) {
    // Starts as a fault without line or value; a key that was set in the file gets both from
    // `given`.
    SettingFault f{config_.file, 0, key, "", problem, instead};
    if (auto it = config_.given.find(key); it != config_.given.end()) {
      f.line = it->second.line;
      f.value = it->second.value;
    } else {
      f.key.clear();  // a default: no line to point at
    }
    out_.faults.push_back(f);
  }

  // An empty year or poll date is passed over, since the clock fills it in later. A poll date that
  // is given must be four digits: "0104" is split into month 1 and day 4, and stoi throws on
  // anything that is not a number.
  void check_dates() {
    std::optional<int> year;
    if (!config_.year_text.empty()) {
      year = days::parse_year_text(config_.year_text);
      if (!year)
        fault("year_text",
              "the year " + config_.year_text + " is outside the years the store files count (" +
                  std::to_string(days::kFirstYear) + "-" + std::to_string(days::kLastYear) + ")",
              "write the poll day's year, e.g. year_text = 1988");
    }
    if (config_.poll_date.empty()) return;
    const int month = std::stoi(config_.poll_date.substr(0, 2)), day = std::stoi(config_.poll_date.substr(2, 2));
    const std::string instead = "write the day the poll covers as MMDD, e.g. poll_date = 0104";
    // The month is tested first because days_in_month may not be asked about month 0 or 13. With
    // no usable year 2000 stands in, a leap year, so 0229 passes, while with 1987 it is a fault.
    if (month < 1 || month > 12)
      fault("poll_date", "month " + config_.poll_date.substr(0, 2) + " is not a month", instead);
    else if (day < 1 || day > days_in_month(year.value_or(2000), month))
      fault("poll_date",
            "month " + config_.poll_date.substr(0, 2) + " has no day " + config_.poll_date.substr(2, 2) +
                (year ? " in " + std::to_string(*year) : ""),
            instead);
  }

  // The night makes its directory: the nearest part of the path that is
  // there must be a directory.
  void check_night_dir() {
    std::string path = config_.night_dir;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Climbs from the full path to its parents until something exists: with only /data there,
    // /data/nights/a is tried, then /data/nights, then /data, which ends the search.
    while (!path.empty()) {
      const auto kind = platform::file_kind(path);
      if (kind == platform::FileKind::Directory) return;
      if (kind != platform::FileKind::Missing) {
        fault("night_dir", path + " is not a directory", "set night_dir = a directory the night may write");
        return;
      }
      const auto slash = path.rfind('/');
      // A relative path with no slash left starts in the current directory, so there is no further
      // parent to look at.
      if (slash == std::string::npos) return;
      // The parent of "/data" is "/"; a plain substr would give an empty path and end the loop
      // before the root was looked at.
      path = slash == 0 ? "/" : path.substr(0, slash);
    }
  }

  // True once the block is parsed into the result; on false a fault has been added, and the checks
  // that read the block must not run.
  bool load_block() {
    const std::string& path = config_.block_path;
    const std::string make = "make one with: kvblock --file " + path +
                             " new --data-dir DATA_DIR/ --program-dir PROGRAM_DIR/ (docs/night.md), or set block = "
                             "the installation's block file";
    // A name that is something else already: a block file goes elsewhere.
    const std::string elsewhere =
        "set block = the installation's block file, or make one with: kvblock --file FILE new --data-dir DATA_DIR/ "
        "--program-dir PROGRAM_DIR/ (docs/night.md)";
    switch (platform::file_kind(path)) {
      case platform::FileKind::Missing: {
        // The directory named in the message: "/kv/block" gives "/kv/", a relative path gives the
        // current directory it is looked up from.
        const std::string where =
            !path.empty() && path[0] == '/' ? path.substr(0, path.rfind('/') + 1) : platform::current_directory();
        fault("block", "no block file " + path + " in " + where, make);
        return false;
      }
      case platform::FileKind::Directory:
        fault("block", path + " is a directory, not a block file", elsewhere);
        return false;
      case platform::FileKind::Other:
        fault("block", path + " is a device or other special file, not a block file", elsewhere);
        return false;
      case platform::FileKind::Regular:
        break;
    }
    try {
      auto text = fs_.read_file(path, platform::PathMode::Exact);
      block_text_ = text ? *text : "";
      out_.installation = parse_block(block_text_);
      return true;
    } catch (const BlockFileError& e) {
      // This fault lies in the block file, not the settings file, so it is added directly with the
      // block's path and line; fault() would point at the `block` key.
      out_.faults.push_back({path, e.line(), "", "", e.what(), "mend the line with kvblock --file " + path + " set"});
    } catch (const RunError& e) {
      fault("block", std::string("the block file cannot be read: ") + e.what(),
            "set block = a block file the night may read");
    }
    return false;
  }

  // The block file's line of a store table field ("store_table[3][6]=...").
  int block_line(int store, int field) const {
    // The closing "]=" belongs to the key, so field 6 does not match a line of field 60.
    const std::string key = "store_table[" + std::to_string(store) + "][" + std::to_string(field) + "]=";
    int line = 1;
    // Compares at the start of each line only, counting from 1, and tests a last line without a
    // line end too. 0 means the field has no line in the file.
    for (std::size_t at = 0; at < block_text_.size();) {
      const auto end = block_text_.find('\n', at);
      if (block_text_.compare(at, key.size(), key) == 0) return line;
      if (end == std::string::npos) break;
      at = end + 1;
      ++line;
    }
    return 0;
  }

  // A store that has a phone number (field 6) but no extension (field 7)
  // would be left out of the night without a word.
  void check_store_table() {
    for (int store = 1; store <= 32; ++store) {
      const auto& row = out_.installation.store_table[static_cast<std::size_t>(store)];
      // Only the pair of a phone number and no extension is a fault; a row with neither is an
      // unused store.
      if (row[6].empty() || !row[7].empty()) continue;
      const std::string s = std::to_string(store);
      out_.faults.push_back({config_.block_path, block_line(store, 6), "store_table[" + s + "][6]", row[6],
                             "store " + s + " has a phone number but no extension (field 7)",
                             "give it one with kvblock --file " + config_.block_path + " set store_table[" + s +
                                 "][7]=EXT, or clear its phone number"});
    }
  }

  // Stores named in the settings are checked one by one first, so each one without an extension
  // gets its own fault.
  void check_stores() {
    for (int store : config_.stores)
      if (out_.installation.store_table[static_cast<std::size_t>(store)][7].empty())
        fault("stores", "store " + std::to_string(store) + " has no extension in the store table",
              "leave it out of stores, or give it an extension (store_table[" + std::to_string(store) + "][7])");
    // Any fault so far, a wrong date included, ends the check here: the list of stores stays empty
    // and extensions are not compared until the rest is mended.
    if (!out_.faults.empty()) return;
    try {
      out_.stores = night_stores(config_, out_.installation);
    } catch (const ConfigError& e) {
      fault("stores", e.what(), "give the stores of the night an extension (store table field 7)");
    }
    check_extensions_apart();
  }

  // Two stores of one extension share every store file: the night would
  // book both registers' days into one store (file names are matched
  // without regard to case).
  void check_extensions_apart() {
    std::map<std::string, int> first_with;
    for (int store : out_.stores) {
      const std::string& ext = out_.installation.store_table[static_cast<std::size_t>(store)][7];
      // emplace leaves an existing entry alone, so the first store keeps the extension. With "abc"
      // at store 3 and "ABC" at store 5, the fault is put on store 5 and names store 3.
      const auto [it, fresh] = first_with.emplace(platform::upper_case(ext), store);
      if (fresh) continue;
      const std::string s = std::to_string(store);
      out_.faults.push_back({config_.block_path, block_line(store, 7), "store_table[" + s + "][7]", ext,
                             "store " + s + " has the extension of store " + std::to_string(it->second) +
                                 ": both would be booked into the same store files",
                             "give it its own extension with kvblock --file " + config_.block_path +
                                 " set store_table[" + s + "][7]=EXT, or leave it out of stores"});
    }
  }

  // find_program is called only for the error it raises; the job is looked up in lower case. Each
  // program not found gets its own fault, and the other jobs are still tried.
  void check_jobs() {
    const std::string dir = out_.installation.program_dir;
    for (const auto& job : config_.jobs) {
      try {
        processes_.find_program(dir, lower(job));
      } catch (const RunError& e) {
        fault("jobs",
              "program " + job + " not found in " + (dir.empty() ? platform::current_directory() : dir) + " (error " +
                  std::to_string(e.number()) + ")",
              "name the suite's programs, e.g. jobs = KV0PNCR3 KV0DNCR3 KV0INT KV0CLOSE");
      }
    }
  }

  const NightConfig& config_;
  platform::FileSystem& fs_;
  platform::Processes& processes_;
  std::string block_text_;
  CheckedNight out_;
};

}  // namespace

CheckedNight check_night_settings(const NightConfig& config, platform::FileSystem& fs, platform::Processes& processes) {
  return Check(config, fs, processes).run();
}

}  // namespace kv::night
