// The night of a few stores with the real programs: kv0dque night runs the
// poller against simulated registers on loopback, the conversion, and
// stand-ins for the internal totals and the close (scripts that note their
// run and hand control back to kv0dque), as a cron job would start it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "frame/block_file.h"
#include "regsim/register_tables.h"
#include "storefiles/table_index.h"
#include "support/background_process.h"
#include "support/fake_env.h"
#include "support/run_process.h"
#include "tools/kvblock.h"

namespace kv {
namespace {

using testing::bin_path;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The table index of the demo store day, as a poll that built it left it:
// every call of the night then uses the same poll list positions.
std::string register_index() {
  const auto tables = regsim::tables_from_store_day(slurp(std::string(KV_SOURCE_DIR) + "/demo/store-day.txt"));
  std::string index;
  for (int t = 0; t <= 80; ++t) {
    storefiles::TableEntry e;
    e.table = static_cast<float>(t);
    if (auto it = tables.find(t); it != tables.end()) {
      const auto& r = it->second;
      e = {static_cast<float>(t),
           static_cast<float>(r.record_count),
           static_cast<float>(r.group1),
           static_cast<float>(r.group2),
           static_cast<float>(r.header_value5),
           static_cast<float>(r.record_length),
           static_cast<float>(r.byte_count())};
    }
    index += storefiles::format_index_record(e);
  }
  return index;
}

// One installation in its own directory: data/, bin/ (the real poller,
// conversion and queue, the stand-ins), the block and the night's settings.
class Installation {
 public:
  // With `real_jobs` the chain is the suite's own programs (the internal
  // totals a stand-in handing to the posting until kv0int is built), and
  // kv0dque holds the return of a step when hold-STEP_ID exists.
  explicit Installation(const std::string& root, bool real_jobs = false) : root_(root), real_jobs_(real_jobs) {
    fs::create_directories(root_ + "data");
    fs::create_directories(root_ + "bin");
    if (real_jobs) {
      for (const char* program : {"kv0pncr3", "kv0000", "kv0dncr3", "kv0fin4", "kv0close", "kv0rque"})
        fs::create_symlink(bin_path(program), root_ + "bin/" + program);
      if (access(bin_path("kv0int").c_str(), X_OK) == 0)
        fs::create_symlink(bin_path("kv0int"), root_ + "bin/kv0int");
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
      fs::create_symlink(bin_path(program), root_ + "bin/" + program);
    // The conversion, held once for a store when hold-convert-N is asked for.
    script("kv0dncr3", "hold convert\nexec \"" + bin_path("kv0dncr3") + "\"\n");
    script("kv0int",
           "echo \"kv0int $store\" >> jobs.txt\n"
           "if [ -e menu-$store ]; then exec \"$dir/kv0000\"; fi\n"
           "exec \"$dir/kv0dque\"\n");
    script("kv0close", "hold close\necho \"kv0close $store\" >> jobs.txt\nexec \"$dir/kv0dque\"\n");
    block_ = tools::default_block(root_ + "data/", root_ + "bin/");
  }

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
    std::ofstream(root_ + "data/KVDINDX." + ext, std::ios::binary) << register_index();
    if (real_jobs_) {
      // The posting set-up names POS totals, which a first conversion of the
      // day's tables makes; then a calendar whose business day is the day
      // before the poll day.
      const auto tables = regsim::tables_from_store_day(slurp(std::string(KV_SOURCE_DIR) + "/demo/store-day.txt"));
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

  void write_settings(const std::vector<std::string>& lines) {
    save_block(*platform::make_posix_file_system(), root_ + "KVBLOCK", block_);
    std::string text = "block = " + root_ + "KVBLOCK\nnight_dir = " + root_ + "night\nlines =";
    for (const auto& line : lines) text += " " + line;
    text += real_jobs_ ? "\npoll_date = 0105\nyear_text = 1988\n" : "\npoll_date = 0104\nyear_text = 1988\n";
    std::ofstream(root_ + "night.conf") << text;
  }

  std::vector<std::string> argv() const { return {bin_path("kv0dque"), "night", "--config", root_ + "night.conf"}; }
  std::map<std::string, std::string> env() const {
    return {{"KV_NOW", real_jobs_ ? "1988-01-05 00:30:00" : "1988-01-04 23:30:00"}};
  }
  std::string night_dir() const { return real_jobs_ ? "night/19880105/" : "night/19880104/"; }

  testing::ProcessResult run_night(double timeout = 280) { return testing::run_process(argv(), root_, env(), timeout); }

  std::string file(const std::string& name) const { return slurp(root_ + name); }
  bool has(const std::string& name) const { return fs::exists(root_ + name); }
  void touch(const std::string& name) const { std::ofstream(root_ + name) << ""; }
  const std::string& root() const { return root_; }

  // Every store file the night wrote, except the communications log whose
  // times run with the clock.
  std::map<std::string, std::string> store_files() const {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(root_ + "data")) {
      const auto name = entry.path().filename().string();
      if (name != "KVDCOMX") out[name] = slurp(entry.path().string());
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

class NightProcess : public ::testing::Test {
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
  testing::FakeEnv fake;
};

TEST_F(NightProcess, CleanNightOfThreeStores) {
  Installation site(fake.path("site/"));
  for (int store = 1; store <= 3; ++store) site.add_store(store);
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  ASSERT_FALSE(line.port().empty());
  site.write_settings({line.url()});

  const auto result = site.run_night();
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(site.file("jobs.txt"), "kv0int 1\nkv0close 1\nkv0int 2\nkv0close 2\nkv0int 3\nkv0close 3\n");
  for (const char* ext : {"001", "002", "003"}) {
    EXPECT_TRUE(site.has(std::string("data/KVDHOUR.") + ext));
    EXPECT_TRUE(site.has(std::string("data/KVDPOS.") + ext));
  }
  const std::string comx = site.file("data/KVDCOMX");
  EXPECT_EQ(count_of(comx, "Poll Completed - Status: Successful!!!"), 3) << comx;
  // The summary: every store polled, converted and closed, with its figures.
  EXPECT_THAT(result.out, HasSubstr("3 stores, 3 finished, 0 not finished"));
  const std::string summary = site.file("night/19880104/summary.txt");
  EXPECT_EQ(count_of(summary, " done  finished\n"), 3) << summary;
  EXPECT_THAT(summary, HasSubstr("2598.70"));  // the store day's net sales
  EXPECT_FALSE(site.has("data/KVDELOG")) << site.file("KVDELOG");
}

TEST_F(NightProcess, APollThatFailsTwiceStopsItsStoreAndASecondCallCompletes) {
  Installation site(fake.path("site/"));
  site.add_store(1);
  site.add_store(2);
  // The line drops in table 25, after the three blocks of table 5, in the
  // first three calls (store 1 call 1, store 2 call 1, store 1 call 2).
  // Store 2's second call fetches only what its first did not get.
  testing::RegsimServer line(fake.dir(), "line1",
                             register_options({"--fault", "drop-after-blocks=3", "--fault-calls", "3"}));
  site.write_settings({line.url()});

  const auto result = site.run_night();
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_EQ(site.file("jobs.txt"), "kv0int 2\nkv0close 2\n");
  EXPECT_FALSE(site.has("data/KVDHOUR.001"));
  EXPECT_TRUE(site.has("data/KVDHOUR.002"));
  const std::string comx = site.file("data/KVDCOMX");
  EXPECT_EQ(count_of(comx, "Status: Unsuccessful."), 3) << comx;
  EXPECT_EQ(count_of(comx, "Status: Successful!!!"), 1) << comx;
  EXPECT_THAT(comx, HasSubstr("Store: 002 Date: 01-04-1988"));
  EXPECT_THAT(comx, HasSubstr("Skipping Table 005; Already polled"));
  const std::string summary = site.file("night/19880104/summary.txt");
  EXPECT_THAT(summary, HasSubstr("not finished: poll failed"));
  EXPECT_THAT(result.out, HasSubstr("2 stores, 1 finished, 1 not finished"));
  const std::string state = site.file("night/19880104/state.log");
  EXPECT_THAT(state, HasSubstr("store 2 KV0PNCR3 call 2 done Y"));
  EXPECT_THAT(state, HasSubstr("store 1 KV0PNCR3 call 2 done N"));
}

TEST_F(NightProcess, AChainThatEndsAtTheMenuStopsItsStoreAndTheQueueGoesOn) {
  Installation site(fake.path("site/"));
  site.add_store(1);
  site.add_store(2);
  site.touch("menu-1");  // store 1's internal totals leave for the menu
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  site.write_settings({line.url()});

  const auto result = site.run_night();
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_EQ(site.file("jobs.txt"), "kv0int 1\nkv0int 2\nkv0close 2\n");
  EXPECT_THAT(site.file("night/19880104/state.log"),
              HasSubstr("store 1 KV0INT failed: exit status 0 without coming back to kv0dque"));
  EXPECT_THAT(result.out, HasSubstr("not finished: KV0INT did not come back"));
}

TEST_F(NightProcess, ANightKilledMidConversionAndMidCloseFinishesWithTheFilesOfANightNeverStopped) {
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  Installation reference(fake.path("reference/"));
  Installation stopped(fake.path("stopped/"));
  for (auto* site : {&reference, &stopped}) {
    site->add_store(1);
    site->add_store(2);
    site->write_settings({line.url()});
  }
  ASSERT_EQ(reference.run_night().status, 0) << reference.file("night/19880104/state.log");

  for (const std::string step : {"convert-2", "close-2"}) {
    stopped.touch("hold-" + step);
    testing::BackgroundProcess night(stopped.argv(), stopped.root(), stopped.env(), stopped.root() + "night.out");
    for (int i = 0; i < 3000 && !stopped.has("held-" + step); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(stopped.has("held-" + step)) << stopped.file("night.out");
    night.kill_group();  // as a power failure would: the night and its chain
  }
  const auto again = stopped.run_night();
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(stopped.store_files(), reference.store_files());
  EXPECT_EQ(count_of(stopped.file("data/KVDCOMX"), "Poll Completed"), 2);
  const std::string state = stopped.file("night/19880104/state.log");
  EXPECT_EQ(count_of(state, "night started again"), 2) << state;
  EXPECT_EQ(count_of(state, "store 2 KV0DNCR3 done"), 1) << state;
  EXPECT_EQ(count_of(state, "store 2 KV0CLOSE done"), 1) << state;
  EXPECT_EQ(count_of(state, "store 2 KV0CLOSE started"), 2) << state;
}

TEST_F(NightProcess, RealJobsStoppedAfterAConversionAndAfterACloseDoNeitherTwice) {
  for (const char* program : {"kv0fin4", "kv0close", "kvcalendar", "kvfinsetup"})
    if (access(bin_path(program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " not built";
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  Installation reference(fake.path("reference/"), true);
  Installation stopped(fake.path("stopped/"), true);
  for (auto* site : {&reference, &stopped}) {
    site->add_store(1);
    site->add_store(2);
    site->write_settings({line.url()});
  }
  const auto clean = reference.run_night();
  ASSERT_EQ(clean.status, 0) << clean.out << reference.file("night/19880105/store-01.out");
  EXPECT_FALSE(reference.has("KVDELOG")) << reference.file("KVDELOG");

  // Each job has done its work and the night dies before it hears so.
  for (const std::string step : {"19880105-01-KV0DNCR3", "19880105-02-KV0CLOSE"}) {
    stopped.touch("hold-" + step);
    testing::BackgroundProcess night(stopped.argv(), stopped.root(), stopped.env(), stopped.root() + "night.out");
    for (int i = 0; i < 3000 && !stopped.has("held-" + step); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(stopped.has("held-" + step)) << stopped.file("night.out");
    night.kill_group();
  }
  const auto again = stopped.run_night();
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(stopped.store_files(), reference.store_files());
  const std::string state = stopped.file("night/19880105/state.log");
  EXPECT_EQ(count_of(state, "store 1 KV0DNCR3 started"), 1) << state;  // its stamp said it was done
  EXPECT_EQ(count_of(state, "store 1 KV0DNCR3 done"), 1) << state;
  EXPECT_EQ(count_of(state, "store 2 KV0CLOSE started"), 2) << state;  // again: nothing left to close
  EXPECT_FALSE(stopped.has("KVDELOG")) << stopped.file("KVDELOG");
}

// Seconds since midnight of a state log line's time.
double line_seconds(const std::string& line) {
  int h = 0, m = 0;
  double s = 0;
  std::sscanf(line.c_str() + 11, "%d:%d:%lf", &h, &m, &s);
  return h * 3600 + m * 60 + s;
}

struct PollTimes {
  double phase = 0;    // first call started to last call done
  double longest = 0;  // one call, started to done
};

PollTimes poll_times(const std::string& state) {
  std::istringstream in(state);
  std::map<std::string, double> started;
  double first = 1e9, last = 0;
  PollTimes out;
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(" store ");
    if (line.find("KV0PNCR3") == std::string::npos || at == std::string::npos) continue;
    const std::string who = line.substr(at, line.find(" call ") - at);
    const double t = line_seconds(line);
    if (line.find(" started") != std::string::npos) {
      started[who] = t;
      first = std::min(first, t);
    } else {
      out.longest = std::max(out.longest, t - started[who]);
      last = std::max(last, t);
    }
  }
  out.phase = last - first;
  return out;
}

TEST_F(NightProcess, EightStoresOnFourLinesGiveTheFilesOfOneLineInAboutTwoPolls) {
  Installation one(fake.path("one/"));
  Installation four(fake.path("four/"));
  std::vector<std::unique_ptr<testing::RegsimServer>> lines;
  for (int i = 1; i <= 4; ++i)
    lines.push_back(
        std::make_unique<testing::RegsimServer>(fake.dir(), "line" + std::to_string(i), register_options()));
  for (auto* site : {&one, &four})
    for (int store = 1; store <= 8; ++store) site->add_store(store, {"25"});
  one.write_settings({lines[0]->url()});
  four.write_settings({lines[0]->url(), lines[1]->url(), lines[2]->url(), lines[3]->url()});

  const auto result_one = one.run_night();
  ASSERT_EQ(result_one.status, 0) << result_one.out;
  const auto result_four = four.run_night();
  ASSERT_EQ(result_four.status, 0) << result_four.out;
  EXPECT_EQ(four.store_files(), one.store_files());

  const auto times = poll_times(four.file("night/19880104/state.log"));
  EXPECT_LE(times.phase, 1.1 * times.longest * 2) << four.file("night/19880104/state.log");

  // Each call's lines stay together in KVDCOMX: every call ends before the next begins.
  std::istringstream comx(four.file("data/KVDCOMX"));
  int open_calls = 0, calls = 0;
  for (std::string line; std::getline(comx, line);) {
    if (line.rfind("Store: ", 0) == 0) {
      EXPECT_EQ(open_calls, 0) << line;
      ++open_calls;
      ++calls;
    }
    if (line.find("Poll Completed") != std::string::npos) --open_calls;
  }
  EXPECT_EQ(calls, 8);
  EXPECT_EQ(open_calls, 0);
}

}  // namespace
}  // namespace kv
