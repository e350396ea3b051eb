// The night's polls as an installation meets them, with the real poller,
// conversion and queue against simulated registers: a poll list kept where
// only the first call of an index reads it, and a night killed while its
// first calls are under way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "frame/block_file.h"
#include "night_installation.h"
#include "regsim/register_tables.h"
#include "support/background_process.h"
#include "support/fake_env.h"
#include "support/run_process.h"

namespace kv {
namespace {

using testing::bin_path;
using ::testing::HasSubstr;
using testing::count_of;
using testing::Installation;

void replace_in_file(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = testing::slurp(path);
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << path << ": " << from;
  text.replace(at, from.size(), to);
  std::ofstream(path, std::ios::binary) << text;
}

// The last figures line of each store in a state log, without its time.
std::map<int, std::string> figures(const std::string& state_log) {
  std::map<int, std::string> out;
  const std::regex line(R"(^\S+ \S+ store (\d+) (figures .*)$)");
  std::istringstream in(state_log);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_match(text, m, line)) out[std::stoi(m[1])] = m[2];
  }
  return out;
}

class NightPolls : public testing::RealNightTest {};

// The obvious call keeps the list in entries 1-5. The first night builds
// the table index and so fetches them; the second does not build it, finds
// nothing from entry 16 on, and must neither call that a poll nor convert
// the first night's table files again.
TEST_F(NightPolls, AListKeptInEntries1To5IsASetUpFaultOnTheSecondNight) {
  Installation site(fake.path("site/"));
  site.add_store(1);
  const auto set = testing::run_process(
      {bin_path("kvpollset"), "--data-dir", site.root() + "data/", "--ext", "001", "5", "16", "25", "31", "60"},
      site.root());
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_THAT(set.err, HasSubstr("kvpollset: warning: entries 16-34 of the poll list of store 001 hold no table"));
  std::filesystem::remove(site.root() + "data/KVDINDX.001");  // a new store: its first call builds it
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  site.write_settings({line.url()});

  const auto first = site.run_night();
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::string comx = site.file("data/KVDCOMX");
  ASSERT_EQ(count_of(comx, "Status: Successful!!!"), 1) << comx;
  ASSERT_THAT(comx, HasSubstr("Table Received: 025"));
  const auto files_after_first = site.store_files();
  ASSERT_TRUE(files_after_first.count("KVDHOUR.001"));

  replace_in_file(site.root() + "night.conf", "poll_date = 0104", "poll_date = 0105");
  const auto second = testing::run_process(site.argv(), site.root(), {{"KV_NOW", "1988-01-05 23:30:00"}}, 280);
  EXPECT_EQ(second.status, 1) << second.out << second.err;
  const std::string cause =
      "the poll list has no tables from entry 16 on; entries 1-15 are fetched only when the table index is built";
  const std::string night2 = site.file("data/KVDCOMX").substr(comx.size());
  EXPECT_EQ(count_of(night2, "    No tables to poll: " + cause), 2) << night2;  // both calls
  EXPECT_EQ(count_of(night2, "Successful!!!"), 0) << night2;
  EXPECT_EQ(count_of(night2, "Polling Table"), 0) << night2;
  EXPECT_THAT(site.file("night/19880105/store-01.out"), HasSubstr(cause));  // the poller's standard error
  // The cause reaches the summary's row and the pages.
  EXPECT_THAT(site.file("night/19880105/summary.txt"),
              HasSubstr("not finished: poll failed: No tables to poll: " + cause + " (line 1 of the night's lines"));
  EXPECT_THAT(site.file("night/19880105/store-01.html"), HasSubstr(cause));
  EXPECT_THAT(site.file("night/19880105/index.html"), HasSubstr(cause));
  // Nothing converted or posted again: the store's files are the first night's.
  EXPECT_EQ(site.store_files(), files_after_first);
  EXPECT_EQ(site.file("jobs.txt"), "kv0int 1\nkv0close 1\n");
}

// A poll list whose tables the register does not have: the call gets none
// of them, the conversion finds nothing of this day's poll, and the store is
// not finished, with the conversion's cause in its row.
TEST_F(NightPolls, AStoreWhoseNightReceivedNoTableIsNotFinished) {
  Installation site(fake.path("site/"));
  site.add_store(1);
  std::vector<std::string> set{bin_path("kvpollset"), "--data-dir", site.root() + "data/", "--ext", "001"};
  set.insert(set.end(), 15, "-");
  set.insert(set.end(), {"70", "71"});
  ASSERT_EQ(testing::run_process(set, site.root()).status, 0);
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  site.write_settings({line.url()});

  const auto night = site.run_night();
  EXPECT_EQ(night.status, 1) << night.out << night.err;
  const std::string summary = site.file("night/19880104/summary.txt");
  EXPECT_THAT(summary, HasSubstr("0 finished, 1 not finished")) << summary;
  EXPECT_THAT(summary, HasSubstr("not finished: ")) << summary;
  EXPECT_THAT(summary, HasSubstr("received none of store 001")) << summary;
  EXPECT_THAT(site.file("night/19880104/store-01.html"), HasSubstr("received none of store 001"));
  EXPECT_FALSE(site.store_files().count("KVDNIGHT.001"));
}

// A site of two stores on two lines whose block holds the flags the night
// before left (every table marked) and whose data directory holds the night
// before's table files, cut short.
struct Site {
  Site(const std::string& root, const std::vector<std::string>& options, const std::string& dir)
      : install(root),
        line1(dir, "l1-" + std::filesystem::path(root).parent_path().filename().string(), options),
        line2(dir, "l2-" + std::filesystem::path(root).parent_path().filename().string(), options) {
    install.add_store(1);
    install.add_store(2);
    install.write_settings({line1.url(), line2.url()});
    auto files = platform::make_posix_file_system();
    Block block = load_block(*files, root + "KVBLOCK");
    const auto tables = regsim::tables_from_store_day(testing::demo_store_day_text());
    for (int store : {1, 2}) {
      std::string flags(60, '0');
      for (int p : {16, 17, 35}) flags[static_cast<std::size_t>(p - 1)] = 'X';
      flags.replace(40, 8, "19880103");
      block.polled_flags[static_cast<std::size_t>(store)] = flags;
      for (int t : {5, 25}) {
        char name[32];
        std::snprintf(name, sizeof name, "data/DAT%03d.%03d", t, store);
        const std::string& hex = tables.at(t).hex;
        std::ofstream(root + name, std::ios::binary) << hex.substr(0, hex.size() / 2);
      }
    }
    save_block(*files, root + "KVBLOCK", block);
  }
  Installation install;
  testing::RegsimServer line1, line2;
};

// Killed (as a power cut would) while the first calls are under way, at
// several instants, then started again: the cut-off calls get their second
// call, which must fetch every table, and each store ends with the files
// and figures of a night that was never stopped.
TEST_F(NightPolls, ANightKilledDuringFirstCallsEndsAsANightNeverStopped) {
  const auto options = register_options();
  Site reference(fake.path("reference/"), options, fake.dir());
  const auto clean = reference.install.run_night();
  ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
  const auto reference_figures = figures(reference.install.file("night/19880104/state.log"));
  ASSERT_EQ(reference_figures.size(), 2u) << reference.install.file("night/19880104/state.log");

  const std::vector<double> instants = {0.5, 4.5, 9.0};  // logon; the first table; the second
  std::vector<std::unique_ptr<Site>> sites;
  for (std::size_t i = 0; i < instants.size(); ++i)
    sites.push_back(std::make_unique<Site>(fake.path("stopped" + std::to_string(i) + "/"), options, fake.dir()));
  std::vector<testing::ProcessResult> again(instants.size());
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < instants.size(); ++i) {
    runs.emplace_back([&, i] {
      Installation& site = sites[i]->install;
      {
        testing::BackgroundProcess night(site.argv(), site.root(), site.env(), site.root() + "night.out");
        const std::string state = site.root() + "night/19880104/state.log";
        for (int n = 0; n < 3000 && count_of(testing::slurp(state), "KV0PNCR3 call 1 started") < 2; ++n)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::duration<double>(instants[i]));
        night.kill_group();
      }
      again[i] = site.run_night();
    });
  }
  for (auto& t : runs) t.join();

  for (std::size_t i = 0; i < instants.size(); ++i) {
    SCOPED_TRACE("killed " + std::to_string(instants[i]) + " s into the first calls");
    Installation& site = sites[i]->install;
    const std::string state = site.file("night/19880104/state.log");
    EXPECT_EQ(again[i].status, 0) << again[i].out << again[i].err;
    EXPECT_THAT(state, HasSubstr("night started again")) << state;
    EXPECT_EQ(site.store_files(), reference.install.store_files());
    EXPECT_EQ(figures(state), reference_figures) << state;
    EXPECT_EQ(count_of(site.file("data/KVDCOMX"), "Already polled"), 0) << site.file("data/KVDCOMX");
  }
}

}  // namespace
}  // namespace kv
