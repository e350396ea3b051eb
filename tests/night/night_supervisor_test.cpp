// The night supervisor in-process: chains run by a process double on the
// fake clock, the night's files in a temporary directory.
#include "night/night_supervisor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "calendar/calendar_builder.h"
#include "fake_processes.h"
#include "frame/block_file.h"
#include "night/night_journal.h"
#include "storefiles/store_file.h"
#include "support/fake_env.h"

namespace kv::night {
namespace {

using testing::FakeChain;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixture for whole nights run in one process. A test changes the installation's block, the config
// or the script of the process double, calls run(), and then judges the night by what it left: the
// chains started, the journal, the summary, the pages, the diagnostics and the text in out. The
// file tree and the fake clock last for the whole test, so a second run() meets what the first one
// left behind, which is how the restart tests work.
class Night : public ::testing::Test {
 protected:
  // Three stores are set up and config.stores is left alone, so a test that names no stores gets
  // all three. Poll date 0104 with year 1988 makes 19880104 the name of the night's directory;
  // journal() and summary_row() have that name built in, so a test that changes the date or
  // night_dir must read its files by their own path.
  void SetUp() override {
    installation.run_state = 2;
    installation.data_dir = fake.dir() + "data/";
    installation.program_dir = fake.dir() + "bin/";
    installation.next_program = "KV0000";
    for (int store = 1; store <= 3; ++store) add_store(store);
    config.block_path = fake.path("KVBLOCK");
    config.night_dir = fake.path("night");
    config.poll_date = "0104";
    config.year_text = "1988";
    std::filesystem::create_directories(fake.path("data"));
    std::filesystem::create_directories(fake.path("night/19880104"));
  }
  // The store number is used directly as the index of the table row. Field 7 takes the number
  // padded to three digits, so store 2 gets "002"; that extension is what lets a night accept the
  // store, as the test with the extensionless store 9 shows.
  void add_store(int store) {
    char ext[8];
    std::snprintf(ext, sizeof ext, "%03d", store);
    installation.store_table[static_cast<std::size_t>(store)][6] = "DIRECT";
    installation.store_table[static_cast<std::size_t>(store)][7] = ext;
  }

  // The block file is written afresh from installation before each run, so a second run starts
  // from the fixture's block and not from the rows the first night merged into the file. The
  // output is emptied too, so out holds the last run's text alone. The journal and the other night
  // files are left as they are.
  int run() {
    save_block(fake.files(), config.block_path, installation);
    out.str("");
    NightHost host{fake.files(), fake.clock, processes, fake.diagnostics, out, false, "/dev/ttyS0"};
    return run_night(host, config);
  }

  // "store 2 KV0DNCR3" for every chain started, in order.
  std::vector<std::string> steps() const {
    // This local list hides the fixture's output stream of the same name inside the method.
    std::vector<std::string> out;
    for (const auto& s : processes.started) {
      // The number comes from the block recorded with the chain and the name from the spawn
      // request, which is in lower case: "store 2 kv0dncr3". The journal writes the same job as
      // KV0DNCR3, so the two spellings can't be swapped in an expectation.
      std::string step = "store " + std::to_string(static_cast<int>(s.block.store_number)) + " " + s.request.name;
      // A poll also carries its call number, read from field 1 of the store's own row, so a first
      // and a second call can be told apart: "store 1 kv0pncr3 call 2".
      if (s.request.name == "kv0pncr3")
        step += " call " + s.block.store_table[static_cast<std::size_t>(s.block.store_number)][1];
      out.push_back(step);
    }
    return out;
  }
  std::string journal() const { return fake.read_file("night/19880104/state.log"); }
  // Finds the row whose first word reads as the store's number; a heading that starts with a word
  // fails the extraction and is passed over. With no such row the result is empty, so a HasSubstr
  // on it fails with a readable message.
  std::string summary_row(int store) const {
    std::istringstream in(fake.read_file("night/19880104/summary.txt"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      int n = 0;
      if (words >> n && n == store) return line;
    }
    return "";
  }

  // Declared ahead of the process double because that one is built from fake.clock; members are
  // constructed in the order of their declaration.
  testing::FakeEnv fake;
  testing::FakeProcesses processes{fake.clock};
  // The block as it stands before the night. run() writes it out and does not read it back, so
  // what a night changed must be loaded from config.block_path.
  Block installation;
  NightConfig config;
  std::ostringstream out;
};

// Store 2 starts with a starred field 3, and the scripted close takes the star off in the store's
// own block file. That gives the night a change made by a job which it must carry back into the
// installation's block.
TEST_F(Night, CleanNightRunsEachStoresJobsInOrderWithItsOwnBlock) {
  installation.store_table[2][3] = "*REPORTS";
  processes.script = [](const platform::SpawnRequest& r) {
    FakeChain chain;
    if (r.name == "kv0close")  // the close ends the store's report request
      chain.effect = [](const platform::SpawnRequest& req) {
        // The effect works on the file named by KV_BLOCK through a file system of its own, as a
        // separate program would, so the night can learn of the change only by reading the store's
        // block again.
        auto fs = platform::make_posix_file_system();
        Block block = load_block(*fs, req.env.at("KV_BLOCK"));
        auto& field3 = block.store_table[static_cast<std::size_t>(block.store_number)][3];
        // Takes off one leading star and nothing more: "*REPORTS" becomes "REPORTS". The test for
        // an empty field comes first because the other stores have no request there and field3[0]
        // would have no character to look at.
        if (!field3.empty() && field3[0] == '*') field3.erase(0, 1);
        save_block(*fs, req.env.at("KV_BLOCK"), block);
      };
    return chain;
  };
  EXPECT_EQ(run(), kNightFinished) << out.str();
  // One line: the polls follow each other; each store's jobs follow its poll.
  const auto got = steps();
  // Three stores with four jobs each make 12 chains: poll, conversion, posting and close.
  ASSERT_EQ(got.size(), 12u) << out.str();
  for (int store = 1; store <= 3; ++store) {
    std::vector<std::string> mine;
    // The rfind from position 0 is a starts-with test. The prefix "store 1 " is 8 characters long,
    // so substr(8) leaves the job alone; this holds for store numbers of one digit.
    for (const auto& s : got)
      if (s.rfind("store " + std::to_string(store) + " ", 0) == 0) mine.push_back(s.substr(8));
    EXPECT_EQ(mine, (std::vector<std::string>{"kv0pncr3 call 1", "kv0dncr3", "kv0int", "kv0close"}));
  }
  EXPECT_EQ(processes.most_polls_at_once, 1);
  // Each chain is checked against the block it was started with. The installation says KV0000 as
  // the next program, but the stores' blocks must say kv0dque, since coming back there is how a
  // chain shows that it ended properly.
  for (const auto& s : processes.started) {
    const int store = static_cast<int>(s.block.store_number);
    EXPECT_EQ(s.request.env.at("KV_BLOCK"), fake.path("night/19880104/store-0" + std::to_string(store) + ".blk"));
    EXPECT_EQ(s.request.program_dir, installation.program_dir);
    EXPECT_EQ(s.block.next_program, "kv0dque");
    EXPECT_EQ(s.block.run_state, 2);
    EXPECT_EQ(s.block.queue_mode, 99);  // the posting replaces the day's fields
    EXPECT_EQ(s.block.poll_date, "0104");
    EXPECT_EQ(s.block.year_text, "1988");
    EXPECT_EQ(s.block.conversion_date, "DAY0103");  // the trading day, the day before the poll date
    EXPECT_EQ(s.request.env.at("KV_KEYS"), "");
    // The serial line is handed to the poll alone; for the other jobs the variable must be absent,
    // not just blank, which is why its presence is counted.
    EXPECT_EQ(s.request.env.count("KV_COM1"), s.request.name == "kv0pncr3" ? 1u : 0u);
  }
  EXPECT_THAT(journal(), HasSubstr("store 2 KV0PNCR3 call 1 done Y\n"));
  EXPECT_THAT(journal(), HasSubstr("store 3 KV0CLOSE done\n"));
  EXPECT_THAT(summary_row(2), HasSubstr(" done  finished"));
  EXPECT_THAT(out.str(), HasSubstr("3 stores, 3 finished, 0 not finished"));
  EXPECT_EQ(fake.diagnostics.notices.size(), 3u);
  EXPECT_TRUE(fake.diagnostics.failures.empty());
  // The calls' own logs went onto KVDCOMX in call order, whole.
  EXPECT_EQ(fake.read_file("data/KVDCOMX"),
            "Store: 001 Call #: 1\r\n    Poll Completed\r\n"
            "Store: 002 Call #: 1\r\n    Poll Completed\r\n"
            "Store: 003 Call #: 1\r\n    Poll Completed\r\n");
  // The installation's block takes back the stores' rows and flags as the
  // jobs left them, and nothing else.
  Block expected = installation;
  // The expected block is the original with two things replaced for each store: its table row and
  // its polled flag. Because whole blocks are compared below, any other field that leaked out of a
  // store's block, such as kv0dque as the next program, would break the equality.
  for (std::size_t store = 1; store <= 3; ++store) {
    const Block mine = load_block(fake.files(), fake.path("night/19880104/store-0" + std::to_string(store) + ".blk"));
    expected.store_table[store] = mine.store_table[store];
    expected.polled_flags[store] = mine.polled_flags[store];
    // Shows that the rows merged back carry the call number of the poll, so the comparison is not
    // one of rows that nothing had touched.
    EXPECT_EQ(expected.store_table[store][1], "1");
  }
  EXPECT_EQ(expected.store_table[2][3], "REPORTS");
  EXPECT_EQ(load_block(fake.files(), config.block_path), expected);
}

// The hourly activity file of the chain's store with one hour's figures.
void write_hour(const platform::SpawnRequest& req, float net, float transactions) {
  auto fs = platform::make_posix_file_system();
  const Block block = load_block(*fs, req.env.at("KV_BLOCK"));
  const std::string ext = block.store_table[static_cast<std::size_t>(block.store_number)][7];
  auto hourly = storefiles::select_store_file(*fs, 4, block.data_dir, ext);
  // Fields 1 and 2 take the net sales and the transactions, and write(13) puts them into record
  // 13. The day page shows that record under hour-13, so the number here and the figure names in
  // the test belong together.
  hourly.set_single(1, net);
  hourly.set_single(2, transactions);
  hourly.write(13);
}

// The conversion writes 412.50 and 37 into the hourly file and the close then overwrites them with
// zeros. A page showing 412.50 therefore proves that the figures were taken after the conversion
// and before the close. Store 2 fails its calls, so it has no day to show.
TEST_F(Night, TheDayPagesShowEachStoresDayAsItWasBeforeItsClose) {
  processes.script = [](const platform::SpawnRequest& r) {
    FakeChain chain;
    if (r.name == "kv0pncr3") {
      // The store is told by the name of its block file, store-02.blk, so the script need not load
      // the block. The answer is the same for both calls, which leaves store 2 unconverted and the
      // night unfinished.
      chain.poll_result = r.env.at("KV_BLOCK").find("store-02") != std::string::npos ? "N" : "Y";
    } else if (r.name == "kv0dncr3") {
      chain.effect = [](const platform::SpawnRequest& req) { write_hour(req, 412.5f, 37); };
    } else if (r.name == "kv0close") {
      chain.effect = [](const platform::SpawnRequest& req) { write_hour(req, 0, 0); };
    }
    return chain;
  };
  EXPECT_EQ(run(), kNightUnfinished) << out.str();
  const std::string page = fake.read_file("night/19880104/store-01.html");
  EXPECT_THAT(page, HasSubstr("data-figure=\"hour-13-net-sales\">412.50<"));
  EXPECT_THAT(page, HasSubstr("data-figure=\"transactions\">37<"));
  EXPECT_THAT(page, HasSubstr("data-figure=\"close\">done<"));
  EXPECT_THAT(fake.read_file("night/19880104/store-02.html"), HasSubstr("not converted"));
  const std::string index = fake.read_file("night/19880104/index.html");
  for (const char* link : {"href=\"store-01.html\"", "href=\"store-02.html\"", "href=\"store-03.html\""})
    EXPECT_THAT(index, HasSubstr(link));
  EXPECT_THAT(out.str(), HasSubstr("Day report: " + fake.path("night/19880104/index.html") + "\n"));

  // When the day came from the register, and what to do for the store
  // that did not finish.
  EXPECT_THAT(page, HasSubstr("data-figure=\"polled-at\">1988-01-04 "));
  // The index names the command that takes up the store again; it carries the store number, 2,
  // because stores 1 and 3 need nothing more.
  EXPECT_THAT(index, HasSubstr("data-figure=\"store-2-next-step\">kv0dque night --config night.conf --again 2<"));
  EXPECT_THAT(index, HasSubstr("data-figure=\"night-stores\">2 of 3<"));
  // The row opens with the night's date, 19880104, and then the trading day, 19880103, which is
  // the day before.
  EXPECT_THAT(fake.read_file("night/19880104/night.csv"),
              HasSubstr("19880104,19880103,store-01.html,hour-13-net-sales,412.50,412.50\n"));
  EXPECT_THAT(fake.read_file("night/19880104/night.json"), HasSubstr("\"page\": \"store-03.html\""));
  const std::string history = fake.read_file("night/index.html");
  EXPECT_THAT(history, HasSubstr("href=\"19880104/index.html\""));
  EXPECT_THAT(history, HasSubstr("data-figure=\"night-19880104-finished\">2 of 3<"));

  // Started again, the finished night makes the same pages from the days it kept.
  processes.started.clear();
  // The status is again unfinished because store 2 stays failed; starting the night again does not
  // call it a third time.
  EXPECT_EQ(run(), kNightUnfinished) << out.str();
  EXPECT_TRUE(processes.started.empty());
  // By now the close has put zeros into store 1's hourly file, so a page equal to the first one
  // can't have been made from that file: the night must have kept the day's figures itself.
  EXPECT_EQ(fake.read_file("night/19880104/store-01.html"), page);
  EXPECT_EQ(fake.read_file("night/index.html"), history);

  // The next night adds its row to the nights kept; a night whose directory
  // was removed leaves the list.
  config.poll_date = "0105";
  // A new poll date means a new directory, 19880105, with no journal in it, so the stores run
  // afresh. Store 2 fails here too, hence the same status.
  EXPECT_EQ(run(), kNightUnfinished) << out.str();
  const std::string both = fake.read_file("night/index.html");
  EXPECT_THAT(both, HasSubstr("href=\"19880104/index.html\""));
  EXPECT_THAT(both, HasSubstr("href=\"19880105/index.html\""));
  // The older night stands before the newer one in the list.
  EXPECT_LT(both.find("19880104/index.html"), both.find("19880105/index.html"));
  std::filesystem::remove_all(fake.path("night/19880104"));
  config.poll_date = "0106";
  EXPECT_EQ(run(), kNightUnfinished) << out.str();
  EXPECT_THAT(fake.read_file("night/index.html"), Not(HasSubstr("19880104/index.html")));
  // The newline put in front lets the pattern, which asks for a date at the start of a line, also
  // match an entry on the very first line of nights.txt.
  EXPECT_THAT("\n" + fake.read_file("night/nights.txt"), Not(HasSubstr("\n19880104 ")));
}

TEST_F(Night, AReportThatCannotBeWrittenLeavesTheSummaryAndTheExitStatus) {
  // Where the index should go there is now a directory with something in it, so no file can be
  // written or moved to that path. The stores' work is done all the same: the status stays
  // finished, the summary is printed, and one failure is passed to the diagnostics.
  std::filesystem::create_directories(fake.path("night/19880104/index.html/in-the-way"));
  EXPECT_EQ(run(), kNightFinished) << out.str();
  EXPECT_THAT(out.str(), HasSubstr("3 stores, 3 finished, 0 not finished"));
  EXPECT_THAT(out.str(), HasSubstr("Day report: not written ("));
  ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
  EXPECT_THAT(fake.diagnostics.failures[0], HasSubstr("the day report could not be written"));
}

// The two stores part at the second call: store 1 fails it and gets no further job, store 2 passes
// it and goes through to its close. Store 3 passes at once.
TEST_F(Night, FailedPollsAreCalledAgainAtTheEndAndStoresThatFailTwiceAreNotConverted) {
  // Store 1 fails both calls; store 2 fails the first and gets through on the second.
  processes.script = [](const platform::SpawnRequest& r) {
    FakeChain chain;
    // The script looks into the store's block at the moment the chain starts, since that is where
    // the call number stands; it is text, so it is compared with "1".
    const Block block = parse_block(testing::fake_detail::read(r.env.at("KV_BLOCK")));
    const std::string call = block.store_table[static_cast<std::size_t>(block.store_number)][1];
    if (r.name == "kv0pncr3" && (block.store_number == 1 || (block.store_number == 2 && call == "1")))
      chain.poll_result = "N";
    return chain;
  };
  EXPECT_EQ(run(), kNightUnfinished);
  const auto got = steps();
  std::vector<std::string> polls;
  for (const auto& s : got)
    if (s.find("kv0pncr3") != std::string::npos) polls.push_back(s);
  // All first calls come before any second call, so a store that fails does not hold up those
  // behind it. The polls are picked out first because the other stores' jobs run in between.
  EXPECT_EQ(polls,
            (std::vector<std::string>{"store 1 kv0pncr3 call 1", "store 2 kv0pncr3 call 1", "store 3 kv0pncr3 call 1",
                                      "store 1 kv0pncr3 call 2", "store 2 kv0pncr3 call 2"}));
  // Two steps for store 1 are its two calls, which leaves no room for a conversion.
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.rfind("store 1 ", 0) == 0; }), 2);
  EXPECT_EQ(std::count(got.begin(), got.end(), "store 2 kv0close"), 1);
  EXPECT_THAT(summary_row(1), HasSubstr("N    1,2"));
  EXPECT_THAT(summary_row(1), HasSubstr("not finished: poll failed"));
  EXPECT_THAT(summary_row(2), HasSubstr("Y    1,2"));
  EXPECT_THAT(summary_row(2), HasSubstr("finished"));
  // One failure is reported, for store 1. Store 2's failed first call does not count, because the
  // store finished in the end.
  ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
  EXPECT_THAT(fake.diagnostics.failures[0], HasSubstr("store 1: not finished: poll failed"));
}

TEST_F(Night, NoSecondCallWhenTheSettingsSayNo) {
  // With every poll failing and no second round, three stores give three steps; with the second
  // round there would be six.
  config.second_call = false;
  processes.script = [](const platform::SpawnRequest& r) {
    FakeChain chain;
    if (r.name == "kv0pncr3") chain.poll_result = "N";
    return chain;
  };
  EXPECT_EQ(run(), kNightUnfinished);
  EXPECT_EQ(steps().size(), 3u);
}

// Three ways for a chain to go wrong, one for each store and each at a different job. The later
// jobs of that store must not start, while the other stores run on as far as they can.
TEST_F(Night, AChainThatEndsElsewhereStopsOnlyItsStore) {
  // Store 2's conversion ends at the menu; store 3's posting crashes; store
  // 1's close cannot start; nothing else is held up.
  processes.script = [](const platform::SpawnRequest& r) {
    FakeChain chain;
    const Block block = parse_block(testing::fake_detail::read(r.env.at("KV_BLOCK")));
    // The exit code is left at its default here, so the chain ends with status 0 and still has not
    // come back.
    if (block.store_number == 2 && r.name == "kv0dncr3") chain.returns = false;
    if (block.store_number == 3 && r.name == "kv0int") {
      chain.returns = false;
      chain.exit_code = 1;
    }
    if (block.store_number == 1 && r.name == "kv0close") chain.cannot_start = true;
    return chain;
  };
  EXPECT_EQ(run(), kNightUnfinished);
  const auto got = steps();
  EXPECT_EQ(std::count(got.begin(), got.end(), "store 2 kv0int"), 0);
  EXPECT_EQ(std::count(got.begin(), got.end(), "store 3 kv0close"), 0);
  EXPECT_EQ(std::count(got.begin(), got.end(), "store 3 kv0int"), 1);
  // Status 0 alone is no success: a chain that did not return to kv0dque counts as failed, and its
  // store's posting is not started.
  EXPECT_THAT(journal(), HasSubstr("store 2 KV0DNCR3 failed: exit status 0 without coming back to kv0dque"));
  EXPECT_THAT(journal(), HasSubstr("store 3 KV0INT failed: exit status 1 without coming back"));
  EXPECT_THAT(journal(), HasSubstr("store 1 KV0CLOSE failed: program KV0CLOSE not found (error 53)"));
  EXPECT_THAT(summary_row(1), HasSubstr("not finished: program KV0CLOSE not found (error 53)"));
  EXPECT_THAT(summary_row(2), HasSubstr("not finished: KV0DNCR3 did not come back"));
  // One failure for each store, although each was stopped by a different cause.
  EXPECT_EQ(fake.diagnostics.failures.size(), 3u);
}

// Polls are left out of the job list, so the limit on desk jobs alone decides how long the night
// takes. The fake clock measures it, and no real time is spent waiting.
TEST_F(Night, DeskJobsStoresRunTheirJobsSideBySideEachInItsOwnOrder) {
  for (int store = 4; store <= 8; ++store) add_store(store);
  config.jobs = {"KV0DNCR3", "KV0INT", "KV0CLOSE"};
  struct Case {
    int desk_jobs;
    double night_seconds;  // 8 stores of three 1 s jobs
  };
  // There are 24 jobs of one second. One at a time they take 24 s, and three at a time 24 / 3 = 8
  // s. From eight on, the time stays at 3 s, because a store's own three jobs must follow each
  // other and there are only eight stores to run side by side; a limit of 32 gains nothing.
  for (const Case c : {Case{1, 24}, Case{3, 8}, Case{8, 3}, Case{32, 3}}) {
    processes.started.clear();
    processes.most_others_at_once = 0;
    // Without this the journal of the case before would show a finished night, and the next run
    // would start nothing.
    std::filesystem::remove_all(fake.path("night"));
    config.desk_jobs = c.desk_jobs;
    // The clock runs on from case to case, so the length of a night is the difference between two
    // readings.
    const double start = fake.clock.monotonic();
    EXPECT_EQ(run(), kNightFinished) << out.str();
    EXPECT_NEAR(fake.clock.monotonic() - start, c.night_seconds, 0.5) << "desk_jobs " << c.desk_jobs;
    EXPECT_EQ(processes.most_others_at_once, std::min(c.desk_jobs, 8));
    // A store's next job starts only once its last one has ended.
    std::map<int, std::vector<std::pair<double, std::string>>> by_store;
    for (const auto& s : processes.started)
      by_store[static_cast<int>(s.block.store_number)].push_back({s.at, s.request.name});
    ASSERT_EQ(by_store.size(), 8u);
    for (const auto& [store, jobs] : by_store) {
      ASSERT_EQ(jobs.size(), 3u) << "store " << store;
      EXPECT_EQ(jobs[0].second + " " + jobs[1].second + " " + jobs[2].second, "kv0dncr3 kv0int kv0close");
      // Start times at least one second apart, the length of a job, show that the posting did not
      // overlap the conversion; the next line does the same for the close.
      EXPECT_GE(jobs[1].first - jobs[0].first, 1.0);
      EXPECT_GE(jobs[2].first - jobs[1].first, 1.0);
    }
  }
}

TEST_F(Night, AChainPastItsTimeLimitIsStopped) {
  config.job_limit = 60;
  processes.script = [](const platform::SpawnRequest& r) {
    FakeChain chain;
    // A million seconds is far beyond the 60 s limit, so the supervisor has to kill the chain; the
    // wait passes on the fake clock.
    if (r.name == "kv0int") chain.seconds = 1e6;  // hangs
    return chain;
  };
  config.stores = {1};
  EXPECT_EQ(run(), kNightUnfinished);
  EXPECT_EQ(processes.killed.size(), 1u);
  EXPECT_THAT(journal(), HasSubstr("store 1 KV0INT failed: stopped after its time limit of 60 s"));
}

// Eight stores share four lines, with polls of different lengths so that the lines come free at
// different times. Both the number of polls at once and the use of each single line are checked.
TEST_F(Night, SeveralLinesPollAtOnceOneStorePerLine) {
  for (int store = 4; store <= 8; ++store) add_store(store);
  config.lines = {"rfc2217://127.0.0.1:1", "rfc2217://127.0.0.1:2", "rfc2217://127.0.0.1:3", "rfc2217://127.0.0.1:4"};
  processes.script = [](const platform::SpawnRequest& r) {
    FakeChain chain;
    const Block block = parse_block(testing::fake_detail::read(r.env.at("KV_BLOCK")));
    // Store 1 polls for 110 s and store 8 for 180 s. The desk jobs are so short that the polls
    // decide the length of the night.
    chain.seconds = r.name == "kv0pncr3" ? 100 + 10 * block.store_number : 0.05;
    return chain;
  };
  const double start = fake.clock.monotonic();
  EXPECT_EQ(run(), kNightFinished) << out.str();
  EXPECT_EQ(processes.most_polls_at_once, 4);
  // No two polls on one line at once.
  std::map<std::string, double> line_free;
  for (const auto& s : processes.started) {
    if (s.request.name != "kv0pncr3") continue;
    const auto& line = s.request.env.at("KV_COM1");
    // A line not seen before reads as 0 from the map, so its first poll passes. Each later one
    // must start no earlier than the end worked out for the poll before it on the same line.
    EXPECT_GE(s.at, line_free[line]);
    line_free[line] = s.at + 100 + 10 * s.block.store_number;
  }
  // Longest poll 180 s: the whole night in two rounds of polls.
  EXPECT_LE(fake.clock.monotonic() - start, 1.1 * 2 * 180);
  // Each call's log stays whole in KVDCOMX.
  const std::string comx = fake.read_file("data/KVDCOMX");
  for (int store = 1; store <= 8; ++store)
    EXPECT_THAT(comx, HasSubstr("Store: 00" + std::to_string(store) + " Call #: 1\r\n    Poll Completed\r\n"));
}

TEST_F(Night, AStoreWiredToItsOwnPortIsPolledOnlyThere) {
  config.lines = {"/dev/ttyS0", "/dev/ttyS1"};
  config.store_lines = {{1, 2}, {3, 2}};
  processes.script = [](const platform::SpawnRequest& r) {
    FakeChain chain;
    chain.seconds = r.name == "kv0pncr3" ? 60 : 0.1;
    chain.poll_result = "N";  // the second calls keep to the port too
    return chain;
  };
  EXPECT_EQ(run(), kNightUnfinished);
  int polls = 0;
  for (const auto& s : processes.started) {
    if (s.request.name != "kv0pncr3") continue;
    ++polls;
    const int store = static_cast<int>(s.block.store_number);
    if (store != 2) {
      EXPECT_EQ(s.request.env.at("KV_COM1"), "/dev/ttyS1") << store;
    }
  }
  // Three stores with a first and a second call each. The count makes sure that the check above
  // also met the second calls.
  EXPECT_EQ(polls, 6);
}

TEST_F(Night, StartedAgainItFinishesWhatWasNotFinishedAndRepeatsNoFinishedStep) {
  // The night that stopped: store 1 all done; store 2 converted (its
  // conversion's stamp is there) but the night stopped before it saw the
  // chain end; store 3's call came back (its return file is there) but was
  // not yet recorded.
  const std::string dir = "night/19880104/";
  // The last line stops in the middle of "done" and has no newline, so it must not be taken as the
  // end of store 3's call. That the call did end has to come from its return file.
  fake.write_file(dir + "state.log",
                  "1988-01-04 10:00:00 night started: stores 1 2 3, 1 line\n"
                  "1988-01-04 10:00:00 store 1 KV0PNCR3 call 1 started on line 1\n"
                  "1988-01-04 10:00:01 store 1 KV0PNCR3 call 1 done Y\n"
                  "1988-01-04 10:00:01 store 1 KV0DNCR3 started\n"
                  "1988-01-04 10:00:01 store 2 KV0PNCR3 call 1 started on line 1\n"
                  "1988-01-04 10:00:02 store 1 KV0DNCR3 done\n"
                  "1988-01-04 10:00:02 store 1 KV0INT started\n"
                  "1988-01-04 10:00:03 store 1 KV0INT done\n"
                  "1988-01-04 10:00:03 store 1 KV0CLOSE started\n"
                  "1988-01-04 10:00:04 store 1 KV0CLOSE done\n"
                  "1988-01-04 10:00:04 store 2 KV0PNCR3 call 1 done Y\n"
                  "1988-01-04 10:00:04 store 2 KV0DNCR3 started\n"
                  "1988-01-04 10:00:04 store 3 KV0PNCR3 call 1 started on line 1\n"
                  "1988-01-04 10:00:05 store 3 KV0PNCR3 call 1 do");  // cut by the power failure
  Block store3 = installation;
  store3.store_number = 3;
  store3.poll_result = "Y";
  save_block(fake.files(), fake.path(dir + "store-03.blk"), store3);
  // The return file is the block as the poller left it, with result Y. From it the restarted night
  // records "call 1 done Y" and goes on to the conversion without dialling again.
  save_block(fake.files(), fake.path(dir + "store-03-kv0pncr3-call1.return"), store3);
  // This call's own log had not yet been added to KVDCOMX, which holds stores 1 and 2 so far. The
  // restarted night must add it once, and leave the two that are there alone.
  fake.write_file(dir + "store-03-call1.comx", "Store: 003 Call #: 1\r\n");
  fake.write_file("data/KVDCOMX", "Store: 001 Call #: 1\r\nStore: 002 Call #: 1\r\n");
  // The stamp is made of the night's date, the store and the job. It matches this night, so store
  // 2's conversion counts as done although the journal has only its start.
  fake.write_file("data/KVDNIGHT.002", "19880104-02-KV0DNCR3\r\n");

  EXPECT_EQ(run(), kNightFinished) << out.str();
  // Store 1 gets nothing, store 2 goes on with its posting and store 3 with its conversion. The
  // two stores' jobs interleave because desk jobs run side by side.
  EXPECT_EQ(steps(), (std::vector<std::string>{"store 2 kv0int", "store 3 kv0dncr3", "store 2 kv0close",
                                               "store 3 kv0int", "store 3 kv0close"}));
  EXPECT_EQ(fake.read_file("data/KVDCOMX"), "Store: 001 Call #: 1\r\nStore: 002 Call #: 1\r\nStore: 003 Call #: 1\r\n");
  EXPECT_THAT(journal(), HasSubstr("night started again"));
  EXPECT_THAT(journal(), HasSubstr("store 3 KV0PNCR3 call 1 done Y\n"));

  // And once more: a finished night runs nothing.
  processes.started.clear();
  EXPECT_EQ(run(), kNightFinished);
  EXPECT_TRUE(processes.started.empty());
}

// The counterpart of the test above: the steps were started, but nothing on disk shows that they
// ended. The conversion is run once more, while the call is written off as failed and the store
// goes on to its second call.
TEST_F(Night, AConversionWithoutItsStampRunsAgainAndAnInterruptedCallCountsAsFailed) {
  config.stores = {1, 2};
  const std::string dir = "night/19880104/";
  fake.write_file(dir + "state.log",
                  "1988-01-04 10:00:00 night started: stores 1 2, 1 line\n"
                  "1988-01-04 10:00:00 store 1 KV0PNCR3 call 1 started on line 1\n"
                  "1988-01-04 10:00:01 store 1 KV0PNCR3 call 1 done Y\n"
                  "1988-01-04 10:00:01 store 1 KV0DNCR3 started\n"
                  "1988-01-04 10:00:01 store 2 KV0PNCR3 call 1 started on line 1\n");
  // A stamp is there, but its date is 19871231 and not 19880104, so it says nothing about this
  // night's conversion.
  fake.write_file("data/KVDNIGHT.001", "19871231-01-KV0DNCR3\r\n");  // an older night's
  EXPECT_EQ(run(), kNightFinished) << out.str();
  const auto got = steps();
  EXPECT_EQ(std::count(got.begin(), got.end(), "store 1 kv0dncr3"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "store 1 kv0pncr3 call 1"), 0);
  // Store 2's first call left no return file. It uses up its number all the same, so the next one
  // is call 2 and no further call 1 is made.
  EXPECT_EQ(std::count(got.begin(), got.end(), "store 2 kv0pncr3 call 2"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "store 2 kv0pncr3 call 1"), 0);
  EXPECT_THAT(journal(), HasSubstr("store 2 KV0PNCR3 call 1 failed: the night stopped during the call"));
}

// Two faults found before any work: a store that the table does not know, and a block file that
// does not exist. Both must leave no chain started and no journal written.
TEST_F(Night, BadSettingsStopBeforeAnythingRuns) {
  config.stores = {1, 9};  // store 9 has no extension
  EXPECT_EQ(run(), kNightBadSettings);
  EXPECT_THAT(out.str(), HasSubstr("store 9 has no extension"));
  config.stores = {};
  config.block_path = fake.path("NOBLOCK");
  // The host is built here by hand because run() would first save a block at config.block_path and
  // so create the very file that has to be missing.
  NightHost host{fake.files(), fake.clock, processes, fake.diagnostics, out, false, ""};
  EXPECT_EQ(run_night(host, config), kNightBadSettings);
  EXPECT_TRUE(processes.started.empty());
  EXPECT_FALSE(fake.has_file("night/19880104/state.log"));
}

// Plays a program that reports an error: the record goes to the end of the file named by
// KV_NIGHT_ERRORS, so records already in it are kept. A record is a few lines of a key and its
// value, closed by "end".
void write_record(const platform::SpawnRequest& req, const std::string& record) {
  std::ofstream(req.env.at("KV_NIGHT_ERRORS"), std::ios::app) << record;
}

TEST_F(Night, AStepThatCameBackThroughItsErrorPathIsNotFinishedAndSaysWhy) {
  struct Case {
    const char* job;
    const char* record;
    const char* words;
  };
  // Each case gives the job that fails, the record it leaves and the words expected in the
  // summary. The operation is added in brackets when the record has one. In the third case the job
  // is kv0int but the record names KV0FIN4, and the summary must name the program in the record.
  const Case cases[] = {
      {"kv0close", "program KV0CLOSE\nerror 61\nline 1400\noperation CLOSE DAY\ncause disk full\nend\n",
       "not finished: KV0CLOSE error 61 (Disk full) at line 1400: disk full (operation: CLOSE DAY)"},
      {"kv0dncr3", "program KV0DNCR3\nerror 5\nline 130\ncause conversion date text \"DAY1399\"\nend\n",
       "not finished: KV0DNCR3 error 5 (Illegal function call) at line 130: conversion date text \"DAY1399\""},
      {"kv0int", "program KV0FIN4\nerror 70\nline 250\ncause store 002 is locked by process 77\nend\n",
       "not finished: KV0FIN4 error 70 (Permission denied) at line 250: store 002 is locked by process 77"},
      // A cause longer than a row of figures is in the summary whole.
      {"kv0close",
       "program KV0CLOSE\nerror 5\nline 400\ncause FINANCIAL PERIODS TABLE NOT CORRECT FOR STORE 002 - NO CLOSE: "
       "the periods of the calendar file KVDFIN.002 do not add up to the weeks of its year, nor do its weeks to its "
       "days, which the close needs before it moves the business day on to the next one\nend\n",
       "not finished: KV0CLOSE error 5 (Illegal function call) at line 400: FINANCIAL PERIODS TABLE NOT CORRECT FOR "
       "STORE 002 - NO CLOSE: the periods of the calendar file KVDFIN.002 do not add up to the weeks of its year, nor "
       "do its weeks to its days, which the close needs before it moves the business day on to the next one"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A directory for each case, night-1 to night-4, so that no case finds the journal of the one
    // before and takes its steps as done.
    config.night_dir = fake.path("night-" + std::to_string(++n));
    // Store 2's job fails through its error path; every poll, beside it on
    // its own line, writes to the shared KVDELOG as the poller may.
    processes.script = [&](const platform::SpawnRequest& r) {
      FakeChain chain;
      const Block block = parse_block(testing::fake_detail::read(r.env.at("KV_BLOCK")));
      chain.seconds = r.name == "kv0pncr3" ? 5 : 1;
      if (r.name == "kv0pncr3")
        chain.effect = [&](const platform::SpawnRequest&) {
          std::ofstream(fake.path("KVDELOG"), std::ios::app) << "PROG KV0PNCR3  ERROR   57\r\n";
        };
      // The effect writes the record but leaves the chain returning normally, so the record is the
      // one sign that the job failed. The references to c and fake hold because the chains run
      // inside run(), within this turn of the loop.
      if (block.store_number == 2 && r.name == c.job)
        chain.effect = [&](const platform::SpawnRequest& req) { write_record(req, c.record); };
      return chain;
    };
    config.lines = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"};
    EXPECT_EQ(run(), kNightUnfinished) << c.job;
    const std::string summary = fake.read_file("night-" + std::to_string(n) + "/19880104/summary.txt");
    // The newline added to the expected words makes them end the line, so a cause that was cut
    // short or had something after it would not match.
    EXPECT_THAT(summary, HasSubstr(std::string(c.words) + "\n")) << summary;
    EXPECT_THAT(summary, HasSubstr("2 finished, 1 not finished")) << summary;
    // "not finished: " is 14 characters long, so this takes the 20 that follow, for example
    // "KV0CLOSE error 61 (D". That is enough to know the cause on the page and stops before any
    // quoted text in it.
    EXPECT_THAT(fake.read_file("night-" + std::to_string(n) + "/19880104/store-02.html"),
                HasSubstr(std::string(c.words).substr(14, 20)));
    ASSERT_FALSE(fake.diagnostics.failures.empty());
    // The diagnostics collect over all cases, so the last entry is the one of this case; the check
    // for an empty list comes first because back() needs an element.
    EXPECT_THAT(fake.diagnostics.failures.back(), HasSubstr(c.words));
    // Each poll wrote an error to KVDELOG. That shared log must not serve as the reason for a
    // store's failure, since it does not tell whose error it holds.
    EXPECT_THAT(summary, ::testing::Not(HasSubstr("KVDELOG")));
  }
}

TEST_F(Night, AFailedCallSaysWhyInTheWordsOfItsLogAndNamesTheNightsLine) {
  config.stores = {1, 2};
  config.lines = {"rfc2217://127.0.0.1:1"};
  processes.script = [](const platform::SpawnRequest& r) {
    FakeChain chain;
    if (r.name != "kv0pncr3") return chain;
    chain.poll_result = "N";
    const bool first = r.env.at("KV_BLOCK").find("store-01") != std::string::npos;
    // The flag is captured by value because the effect runs after the script function has
    // returned, when its local variable is gone.
    chain.effect = [first](const platform::SpawnRequest& req) {
      // The first record has error 0 and the second error 68, but for a poll the summary gives
      // just the cause, without the number. Both calls of a store leave the same record.
      write_record(req, first ? "program KV0PNCR3\nerror 0\nline 0\ncause Dial failed: no carrier detect 50 "
                                "seconds after the dial\nend\n"
                              : "program KV0PNCR3\nerror 68\nline 0\ncause cannot connect to 127.0.0.1:1\nend\n");
    };
    return chain;
  };
  EXPECT_EQ(run(), kNightUnfinished);
  // No store gets past its poll here, so each chain started is a call and must carry the name of
  // the line it uses.
  for (const auto& s : processes.started)
    EXPECT_EQ(s.request.env.at("KV_PORT_NAME"), "line 1 of the night's lines, rfc2217://127.0.0.1:1");
  const char* line = " (line 1 of the night's lines, rfc2217://127.0.0.1:1)";
  EXPECT_THAT(summary_row(1), HasSubstr(std::string("not finished: poll failed: Dial failed: no carrier detect 50 "
                                                    "seconds after the dial") +
                                        line));
  EXPECT_THAT(summary_row(2), HasSubstr(std::string("poll failed: cannot connect to 127.0.0.1:1") + line));
  EXPECT_THAT(journal(), HasSubstr("store 2 KV0PNCR3 call 2 done N: cannot connect to 127.0.0.1:1"));
  // Four calls failed, but the report is made once for each store.
  ASSERT_EQ(fake.diagnostics.failures.size(), 2u);
  EXPECT_THAT(fake.diagnostics.failures[1], HasSubstr("cannot connect to 127.0.0.1:1"));
  EXPECT_THAT(fake.read_file("night/19880104/store-02.html"), HasSubstr("cannot connect to 127.0.0.1:1"));

  // Printed again, the finished night tells the system log nothing twice.
  processes.started.clear();
  EXPECT_EQ(run(), kNightUnfinished);
  EXPECT_TRUE(processes.started.empty());
  // The count is still two after the second run: failures already reported are not sent again,
  // though the summary is written anew with the same words.
  EXPECT_EQ(fake.diagnostics.failures.size(), 2u);
  EXPECT_THAT(summary_row(2), HasSubstr("poll failed: cannot connect to 127.0.0.1:1"));  // read back from the log
}

// Adds a calendar for store 1, so that the night can compare the business day with its trading
// day, 01-03. The scripted close moves that calendar on and notes the poll date it was given; from
// these notes the tests tell a catch-up close from the night's own.
class NightBooks : public Night {
 protected:
  // Store 1's calendar with its business day on `day` January 1988.
  void calendar_at(int day) {
    // The year starts on 1 January 1988 and has four quarters of 4, 4 and 5 weeks. Year and month
    // are fixed and just the day varies, so the fixture serves poll dates in January alone. The
    // file is built anew on each call.
    calendar::CalendarPlan plan{{1988, 1, 1}, 'D', calendar::parse_period_list("4-4-5", 4), days::Date{1988, 1, day}};
    fake.write_file("data/KVDFIN.001", calendar::build_calendar(plan));
  }
  void SetUp() override {
    // The base set-up has to run first: it fills the config and the store table that the lines
    // below narrow down to store 1.
    Night::SetUp();
    config.stores = {1};
    // The close moves the calendar on to its poll day, as the real one does.
    processes.script = [this](const platform::SpawnRequest& r) {
      FakeChain chain;
      if (r.name == "kv0close")
        chain.effect = [this](const platform::SpawnRequest& req) {
          // The poll date is read from the block at the time of the close, because the night gives
          // a catch-up close another date than its own.
          const Block block = parse_block(testing::fake_detail::read(req.env.at("KV_BLOCK")));
          close_polls.push_back(block.poll_date);
          // "0104" without its first two characters is "04", so the business day moves to the 4th.
          calendar_at(std::stoi(block.poll_date.substr(2)));
        };
      return chain;
    };
  }
  std::vector<std::string> close_polls;
};

// With the business day on 01-01, the days 01-01 and 01-02 had no poll. One close with poll date
// 0103 brings the calendar to the trading day; then the polled day is converted, posted and closed
// with 0104. Posting before the catch-up would book the figures under the wrong day.
TEST_F(NightBooks, ACalendarLeftBehindIsClosedUpToTheTradingDayBeforeTheDayIsBooked) {
  calendar_at(1);  // a night was missed: the trading day is 01-03
  EXPECT_EQ(run(), kNightFinished) << out.str();
  // The catch-up close comes after the poll and before the conversion, so the close appears twice
  // in the list.
  EXPECT_EQ(steps(), (std::vector<std::string>{"store 1 kv0pncr3 call 1", "store 1 kv0close", "store 1 kv0dncr3",
                                               "store 1 kv0int", "store 1 kv0close"}));
  EXPECT_EQ(close_polls, (std::vector<std::string>{"0103", "0104"}));
  EXPECT_THAT(journal(), HasSubstr("store 1 catch-up started (closing 01-01-1988 01-02-1988, nothing posted)\n"));
  EXPECT_THAT(journal(), HasSubstr("store 1 catch-up done (01-01-1988 01-02-1988 closed, nothing posted)\n"));
  EXPECT_THAT(out.str(), HasSubstr("no poll: 01-01-1988, 01-02-1988 (closed, nothing posted)"));
  EXPECT_THAT(fake.diagnostics.notices.at(0), HasSubstr("no poll 01-01-1988, 01-02-1988"));
  const std::string page = fake.read_file("night/19880104/store-01.html");
  EXPECT_THAT(page, HasSubstr("data-figure=\"trading-day\">Sunday 1988-01-03<"));
  EXPECT_THAT(page, HasSubstr("data-figure=\"no-poll-days\">Friday 1988-01-01, Saturday 1988-01-02<"));
  EXPECT_THAT(fake.read_file("night/19880104/index.html"), HasSubstr("data-figure=\"trading-day\">Sunday 1988-01-03<"));
}

TEST_F(NightBooks, ANightStoppedInTheCatchUpGoesOnAndStillShowsTheSkippedDays) {
  // The calendar stands on the trading day already, so it no longer shows that days were skipped.
  // They are known just from the journal's catch-up line, which names them as it starts.
  calendar_at(3);  // the catch-up's close had done its work
  fake.write_file("night/19880104/state.log",
                  "1988-01-04 10:00:00 night started: trading day 01-03-1988, stores 1, 1 line\n"
                  "1988-01-04 10:00:00 store 1 KV0PNCR3 call 1 started on line 1\n"
                  "1988-01-04 10:00:01 store 1 KV0PNCR3 call 1 done Y\n"
                  "1988-01-04 10:00:01 store 1 catch-up started (closing 01-01-1988 01-02-1988, nothing posted)\n");
  EXPECT_EQ(run(), kNightFinished) << out.str();
  // One close and not two: the catch-up is not repeated, and the finished poll is not either.
  EXPECT_EQ(steps(), (std::vector<std::string>{"store 1 kv0dncr3", "store 1 kv0int", "store 1 kv0close"}));
  EXPECT_THAT(out.str(), HasSubstr("no poll: 01-01-1988, 01-02-1988"));
}

TEST_F(NightBooks, ACalendarPastTheTradingDayIsNeitherPolledNorPosted) {
  // The business day is past the trading day, so posting would book 01-03 a second time. The store
  // is refused before its poll and counts as not finished.
  calendar_at(4);  // an earlier night closed 01-03 already
  EXPECT_EQ(run(), kNightUnfinished);
  EXPECT_TRUE(processes.started.empty());
  EXPECT_THAT(summary_row(1), HasSubstr("not finished: the trading day 01-03-1988 is closed already (the calendar's "
                                        "business day is 01-04-1988): an earlier night booked it"));
  // Started again, the night does not poll it either.
  EXPECT_EQ(run(), kNightUnfinished);
  // The refusal must hold on a restart as well, when there is a journal from the first attempt.
  EXPECT_TRUE(processes.started.empty());
  EXPECT_THAT(summary_row(1), HasSubstr("closed already"));
}

TEST_F(NightBooks, ACalendarOnTheTradingDayIsBookedAndClosedOnce) {
  calendar_at(3);
  EXPECT_EQ(run(), kNightFinished) << out.str();
  // A calendar that is on the trading day needs no catch-up: there is a single close, with the
  // night's own poll date.
  EXPECT_EQ(close_polls, (std::vector<std::string>{"0104"}));
  EXPECT_THAT(out.str(), HasSubstr("Night of 01-04-1988, trading day 01-03-1988: 1 store,"));
  EXPECT_THAT(journal(), HasSubstr("night started: trading day 01-03-1988, stores 1, 1 line"));
  EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("no poll")));
}

TEST_F(Night, WithoutAPollDateTheTradingDayRuleGivesIt) {
  config.poll_date.clear();
  config.year_text.clear();
  config.stores = {1};
  // At half past eleven in the evening of 4 January the night belongs to the poll date of the 5th
  // and the trading day is the 4th. The year comes from the clock too, as the directory name
  // 19880105 shows.
  fake.clock.set_now({1988, 1, 4, 23, 30, 0, 0});
  EXPECT_EQ(run(), kNightFinished) << out.str();
  // Stops the test if nothing ran, since the next lines read the first element.
  ASSERT_FALSE(processes.started.empty());
  EXPECT_EQ(processes.started[0].block.poll_date, "0105");
  EXPECT_EQ(processes.started[0].block.conversion_date, "DAY0104");
  EXPECT_TRUE(fake.has_file("night/19880105/summary.txt"));
}

TEST(NightConfigFile, ReadsEverySettingAndNamesTheLineOfAFault) {
  // The text mixes "name = value" with "name=value" and opens with a comment line, so both
  // spellings and the skipping of comments are covered in one go.
  const auto config = parse_night_config(
      "# night\nblock = /srv/kv/KVBLOCK\nstores = 3 1\njobs = KV0PNCR3 KV0DNCR3\n"
      "lines = /dev/ttyS0 rfc2217://127.0.0.1:4001\npoll_date=0104\nyear_text=1988\n"
      "night_dir=/srv/kv/night\nsecond_call=no\npoll_limit=60\njob_limit=1.5\ndesk_jobs=2\n");
  EXPECT_EQ(config.block_path, "/srv/kv/KVBLOCK");
  // The stores stay in the order given, 3 before 1; they are not sorted.
  EXPECT_EQ(config.stores, (std::vector<int>{3, 1}));
  EXPECT_EQ(config.jobs, (std::vector<std::string>{"KV0PNCR3", "KV0DNCR3"}));
  EXPECT_EQ(config.lines.size(), 2u);
  EXPECT_FALSE(config.second_call);
  EXPECT_EQ(config.job_limit, 1.5);
  EXPECT_EQ(config.desk_jobs, 2);
  // An empty text is valid and leaves the defaults, among them four desk jobs at once.
  EXPECT_EQ(parse_night_config("").desk_jobs, 4);
  for (const auto& [text, what] : std::vector<std::pair<std::string, std::string>>{
           {"stores = 0", "line 1: store not in 1-32"},
           {"\nstores = 2 2", "line 2: store 2 named twice"},
           {"poll_date = 104", "poll_date is MMDD"},
           {"year_text = 88", "year_text is YYYY"},
           {"jobs = KV0DNCR3 KV0PNCR3", "the poll can only be the first job"},
           {"poll_limit = -1", "not a number of seconds"},
           {"desk_jobs = 0", "desk_jobs is a number of stores from 1 to 32: 0"},
           {"desk_jobs = 33", "desk_jobs is a number of stores from 1 to 32"},
           {"desk_jobs = two", "desk_jobs is a number of stores from 1 to 32"},
           {"colour = blue", "unknown setting colour"},
           {"just words", "no '='"},
           {"store_lines = 3", "store_lines takes STORE:LINE pairs"},
           {"lines = /dev/ttyS0 /dev/ttyS1\nstore_lines = 3:3", "store 3 on line 3, of 2"}}) {
    try {
      parse_night_config(text);
      // Reached when the parser accepts the text, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << text;
    } catch (const ConfigError& e) {
      EXPECT_THAT(e.what(), HasSubstr(what)) << text;
    }
  }
}

// Writes lines with the journal's own functions and reads them back. step_line and figures_line
// give the text without time or newline, so the test adds both.
TEST(NightJournal, ReadsBackWhatItWroteAndPassesOverCutLines) {
  const std::string text = "2026-01-01 00:00:00 " + step_line({3, "KV0PNCR3", 2}, StepEvent::Done, "Y") + "\n" +
                           "2026-01-01 00:00:00 " + step_line({3, "KV0DNCR3", 0}, StepEvent::Failed, "why: so") + "\n" +
                           "2026-01-01 00:00:00 " + figures_line(3, {1234.56, 120, 40.25, 310.5, 13}) + "\n" +
                           "garbage line\n2026-01-01 00:00:00 store 4 KV0PNCR3 call 1 done Y";
  const auto state = read_journal(text);
  // Three step lines are in the text but two are expected. Store 4's line reads as complete, yet
  // it has no newline at its end and so counts as cut; the line of garbage is passed over without
  // an error.
  ASSERT_EQ(state.steps.size(), 2u);
  EXPECT_EQ(state.steps.at({3, "KV0PNCR3", 2}).event, StepEvent::Done);
  EXPECT_EQ(state.steps.at({3, "KV0PNCR3", 2}).detail, "Y");
  EXPECT_EQ(state.steps.at({3, "KV0DNCR3", 0}).event, StepEvent::Failed);
  // The detail holds a colon and a space itself and must come back whole, not split at them. The 0
  // in the key stands where a poll has its call number.
  EXPECT_EQ(state.steps.at({3, "KV0DNCR3", 0}).detail, "why: so");
  // The figures are compared for equality, so writing them as text must not lose the cents.
  EXPECT_EQ(state.figures.at(3), (StoreFigures{1234.56, 120, 40.25, 310.5, 13}));
}

}  // namespace
}  // namespace kv::night
