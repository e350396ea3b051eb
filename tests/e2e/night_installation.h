// An installation of the night in its own directory for tests that run
// the built programs: data/, bin/ (the real poller, conversion and queue,
// stand-ins or the real later jobs), the block and the night's settings.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo_store_day.h"
#include "frame/block_file.h"
#include "platform/files/files.h"
#include "regsim/register_tables.h"
#include "support/fake_env.h"
#include "support/run_process.h"
#include "tools/kvblock.h"

namespace kv::testing {

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// How often `what` stands in `text`.
inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One installation in its own directory: data/, bin/ (the real poller,
// conversion and queue, the stand-ins), the block and the night's settings.
class Installation {
 public:
  // With `real_jobs` the chain is the suite's own programs (the internal
  // totals a stand-in handing to the posting until kv0int is built), and
  // kv0dque holds the return of a step when hold-STEP_ID exists.
  explicit Installation(const std::string& root, bool real_jobs = false) : root_(root), real_jobs_(real_jobs) {
    std::filesystem::create_directories(root_ + "data");
    std::filesystem::create_directories(root_ + "bin");
    if (real_jobs) {
      for (const char* program : {"kv0pncr3", "kv0000", "kv0dncr3", "kv0fin4", "kv0close", "kv0rque"})
        std::filesystem::create_symlink(bin_path(program), root_ + "bin/" + program);
      if (access(bin_path("kv0int").c_str(), X_OK) == 0)
        std::filesystem::create_symlink(bin_path("kv0int"), root_ + "bin/kv0int");
      else
        script("kv0int", "exec \"$dir/kv0fin4\"\n");
      script("kv0dque",
             "if [ -e \"hold-$KV_NIGHT_STEP\" ] && [ ! -e \"held-$KV_NIGHT_STEP\" ]; then\n"
             "  touch \"held-$KV_NIGHT_STEP\"; sleep 120; fi\n"
             "exec \"" +
                 bin_path("kv0dque") + "\"\n");
      block_ = tools::default_block(root_ + "data/", root_ + "bin/");
      return;
    }
    for (const char* program : {"kv0pncr3", "kv0dque", "kv0000"})
      std::filesystem::create_symlink(bin_path(program), root_ + "bin/" + program);
    // The conversion, held once for a store when hold-convert-N is asked for.
    script("kv0dncr3", "hold convert\nexec \"" + bin_path("kv0dncr3") + "\"\n");
    script("kv0int",
           "echo \"kv0int $store\" >> jobs.txt\n"
           "if [ -e menu-$store ]; then exec \"$dir/kv0000\"; fi\n"
           "exec \"$dir/kv0dque\"\n");
    script("kv0close", "hold close\necho \"kv0close $store\" >> jobs.txt\nexec \"$dir/kv0dque\"\n");
    block_ = tools::default_block(root_ + "data/", root_ + "bin/");
  }

  // The installation's block as write_settings will save it.
  Block& block() { return block_; }

  // The poll list: the counters (5) and the hourly sales and labour (25) by default.
  void add_store(int store, const std::vector<std::string>& tables = {"5", "25"}) {
    char ext[8];
    std::snprintf(ext, sizeof ext, "%03d", store);
    block_.store_table[static_cast<std::size_t>(store)][6] = "DIRECT";
    block_.store_table[static_cast<std::size_t>(store)][7] = ext;
    block_.labour_option = "Y";
    std::vector<std::string> args = {bin_path("kvpollset"), "--data-dir", root_ + "data/", "--ext", ext};
    for (int i = 0; i < 15; ++i) args.push_back("-");
    args.insert(args.end(), tables.begin(), tables.end());
    auto set = testing::run_process(args, root_);
    EXPECT_EQ(set.status, 0) << set.err;
    auto items =
        testing::run_process({bin_path("kvstoreday"), "items", std::string(KV_SOURCE_DIR) + "/demo/store-day.txt",
                              root_ + "data/KVDITEM." + ext},
                             root_);
    EXPECT_EQ(items.status, 0) << items.err;
    // The demo day's table index, as a poll that built it left it: every call
    // of the night then uses the same poll list positions.
    std::ofstream(root_ + "data/KVDINDX." + ext, std::ios::binary)
        << table_index_of(regsim::tables_from_store_day(demo_store_day_text()));
    if (real_jobs_) {
      // The posting set-up names POS totals, which a first conversion of the
      // day's tables makes; then a calendar whose business day is the day
      // before the poll day.
      const auto tables = regsim::tables_from_store_day(demo_store_day_text());
      for (int t : {5, 25}) {
        char name[16];
        std::snprintf(name, sizeof name, "DAT%03d.", t);
        std::ofstream(root_ + "data/" + name + ext, std::ios::binary) << tables.at(t).hex;
      }
      Block first = block_;
      first.store_number = static_cast<Number>(store);
      first.next_program = "KV0000";
      first.conversion_date = "DAY0104";
      save_block(*platform::make_posix_file_system(), root_ + "SETUPBLK", first);
      auto convert =
          testing::run_process({bin_path("kv0dncr3")}, root_, {{"KV_BLOCK", root_ + "SETUPBLK"}, {"KV_KEYS", ""}});
      EXPECT_EQ(convert.status, 0) << convert.err;
      auto calendar = testing::run_process(
          {bin_path("kvcalendar"), "--start", "1988-01-01", "--orientation", "D", "--periods", "4-4-5", "--repeat", "4",
           "--business-day", "1988-01-04", "--replace", root_ + "data/KVDFIN." + ext},
          root_);
      EXPECT_EQ(calendar.status, 0) << calendar.err;
      std::ofstream(root_ + "posting.txt")
          << "field 1 \"NET SALES\" os=Y\nfield 5 \"TRANSACTION COUNT\"\n"
             "field 26 \"LABOR HOURS\"\npost 1 + A \"NET SALES*\"\n"
             "post 5 + C \"Transaction Counter 1\"\npost 26 + A \"Total Labor Hours 1\"\n";
      auto setup = testing::run_process(
          {bin_path("kvfinsetup"), "--data-dir", root_ + "data/", "--ext", ext, root_ + "posting.txt"}, root_);
      EXPECT_EQ(setup.status, 0) << setup.err;
    }
    stores_.push_back(store);
  }

  // `more` is added to the settings as it stands ("jobs = ...\n"). Without
  // `fixed_day` the night takes its day from the clock by its rule.
  void write_settings(const std::vector<std::string>& lines, const std::string& more = "", bool fixed_day = true,
                      const std::string& name = "night.conf", const std::string& night_dir = "night") {
    save_block(*platform::make_posix_file_system(), root_ + "KVBLOCK", block_);
    std::string text = "block = " + root_ + "KVBLOCK\nnight_dir = " + root_ + night_dir + "\nlines =";
    for (const auto& line : lines) text += " " + line;
    text += "\n";
    if (fixed_day) text += real_jobs_ ? "poll_date = 0105\nyear_text = 1988\n" : "poll_date = 0104\nyear_text = 1988\n";
    text += more;
    std::ofstream(root_ + name) << text;
  }

  // The store's calendar made anew with its business day on `day` (YYYY-MM-DD).
  void set_business_day(int store, const std::string& day) {
    char ext[8];
    std::snprintf(ext, sizeof ext, "%03d", store);
    auto calendar = testing::run_process(
        {bin_path("kvcalendar"), "--start", "1988-01-01", "--orientation", "D", "--periods", "4-4-5", "--repeat", "4",
         "--business-day", day, "--replace", root_ + "data/KVDFIN." + ext},
        root_);
    EXPECT_EQ(calendar.status, 0) << calendar.err;
  }

  std::vector<std::string> argv() const { return {bin_path("kv0dque"), "night", "--config", root_ + "night.conf"}; }
  std::map<std::string, std::string> env() const {
    return {{"KV_NOW", real_jobs_ ? "1988-01-05 00:30:00" : "1988-01-04 23:30:00"}};
  }
  std::string night_dir() const { return real_jobs_ ? "night/19880105/" : "night/19880104/"; }

  testing::ProcessResult run_night(double timeout = 280) { return testing::run_process(argv(), root_, env(), timeout); }

  std::string file(const std::string& name) const { return slurp(root_ + name); }
  bool has(const std::string& name) const { return std::filesystem::exists(root_ + name); }
  void touch(const std::string& name) const { std::ofstream(root_ + name) << ""; }
  const std::string& root() const { return root_; }

  // Every store file the night wrote, except the communications log whose
  // times run with the clock and the installation lock's note of its night.
  std::map<std::string, std::string> store_files() const {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "data")) {
      const auto name = entry.path().filename().string();
      // The lock files name their last holders, whose process numbers differ.
      if (name != "KVDCOMX" && name != "KVNIGHT.LCK.who" && name.rfind("KVDLOCK.", 0) != 0) {
        out[name] = slurp(entry.path().string());
      }
    }
    return out;
  }

 private:
  // A script with $store, $dir and "hold STEP" (sleep long the first time
  // hold-STEP-N exists, so that a test can stop the night there).
  void script(const std::string& name, const std::string& body) {
    const std::string path = root_ + "bin/" + name;
    std::ofstream(path) << "#!/bin/sh\n"
                           "dir=$(dirname \"$0\")\n"
                           "store=$(sed -n 's/^store_number=//p' \"$KV_BLOCK\")\n"
                           "hold() { if [ -e hold-$1-$store ] && [ ! -e held-$1-$store ]; then\n"
                           "  touch held-$1-$store; sleep 120; fi; }\n"
                        << body;
    chmod(path.c_str(), 0755);
  }

  std::string root_;
  bool real_jobs_ = false;
  Block block_;
  std::vector<int> stores_;
};

// The tests of a night of the built programs: skipped when they are not
// built; registers answer directly at the simulator's scale 50 with the demo
// store's day.
class RealNightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"kv0pncr3", "kv0dncr3", "kv0dque", "regsim", "kvpollset", "kvstoreday"})
      if (access(bin_path(program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " not built";
  }
  std::vector<std::string> register_options(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> out = {"--mode", "direct",   "--scale",
                                    "50",     "--tables", std::string(KV_SOURCE_DIR) + "/demo/store-day.txt"};
    out.insert(out.end(), more.begin(), more.end());
    return out;
  }
  FakeEnv fake;
};

// The same with the suite's later jobs built too: the posting, the close
// and their set-up tools.
class RealJobsNightTest : public RealNightTest {
 protected:
  void SetUp() override {
    RealNightTest::SetUp();
    if (IsSkipped()) return;
    for (const char* program : {"kv0fin4", "kv0close", "kvcalendar", "kvfinsetup"})
      if (access(bin_path(program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " not built";
  }
};

// The rows of a night's summary by their store number.
inline std::map<int, std::string> summary_rows(const std::string& summary) {
  std::istringstream in(summary);
  std::map<int, std::string> rows;
  for (std::string row; std::getline(in, row);) {
    int store = 0;
    if (std::istringstream(row) >> store) rows[store] = row;
  }
  return rows;
}

}  // namespace kv::testing
