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
#include "night_installation.h"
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
using testing::count_of;
using testing::Installation;
using testing::slurp;
namespace fs = std::filesystem;

class NightProcess : public testing::RealNightTest {};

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
  // Store 1 never enters the chain, because both its calls failed; store 2 does so after its
  // second call.
  EXPECT_EQ(site.file("jobs.txt"), "kv0int 2\nkv0close 2\n");
  EXPECT_FALSE(site.has("data/KVDHOUR.001"));
  EXPECT_TRUE(site.has("data/KVDHOUR.002"));
  const std::string comx = site.file("data/KVDCOMX");
  // Four calls in all: the faults take store 1 call 1, store 2 call 1 and store 1 call 2, which
  // leaves store 2 call 2 as the one success.
  EXPECT_EQ(count_of(comx, "Status: Unsuccessful."), 3) << comx;
  EXPECT_EQ(count_of(comx, "Status: Successful!!!"), 1) << comx;
  EXPECT_THAT(comx, HasSubstr("Store: 002 Date: 01-04-1988"));
  // Table 5 had arrived whole before the line dropped, so the second call passes over it and goes
  // on to table 25.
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
  // The kv0int script looks for this file and execs kv0000 in place of kv0dque. The chain then
  // ends with status 0, so a good exit status alone must not count as a finished step.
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

  // Each pass kills one night at a later step: the first before store 2's conversion has begun its
  // work, the second before its close has. The held- file left behind lets the script pass its
  // hold the next time, so the following night gets beyond that point.
  for (const std::string step : {"convert-2", "close-2"}) {
    stopped.touch("hold-" + step);
    testing::BackgroundProcess night(stopped.argv(), stopped.root(), stopped.env(), stopped.root() + "night.out");
    // Waits at most 3000 * 20 ms = 60 s. The script sleeps 120 s once it is held, so the step is
    // still asleep when the kill comes.
    for (int i = 0; i < 3000 && !stopped.has("held-" + step); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(stopped.has("held-" + step)) << stopped.file("night.out");
    night.kill_group();  // as a power failure would: the night and its chain
  }
  const auto again = stopped.run_night();
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(stopped.store_files(), reference.store_files());
  // One finished poll for each store over three runs: a restart keeps the polls already made.
  EXPECT_EQ(count_of(stopped.file("data/KVDCOMX"), "Poll Completed"), 2);
  const std::string state = stopped.file("night/19880104/state.log");
  EXPECT_EQ(count_of(state, "night started again"), 2) << state;
  // The second run finished this conversion before it was killed in the close, so the third goes
  // straight to the close. That gives the conversion one done line and the close two started
  // lines.
  EXPECT_EQ(count_of(state, "store 2 KV0DNCR3 done"), 1) << state;
  EXPECT_EQ(count_of(state, "store 2 KV0CLOSE done"), 1) << state;
  EXPECT_EQ(count_of(state, "store 2 KV0CLOSE started"), 2) << state;
}

TEST_F(NightProcess, RealJobsStoppedAfterAConversionAndAfterACloseDoNeitherTwice) {
  // The fixture's own check does not cover these programs, which the chain and the set-up of an
  // installation with real jobs need.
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
    // A step's name is date, store and program. With real jobs the hold sits in the kv0dque
    // script, before it execs the real queue, so the named job has ended its work but its return
    // is not yet recorded.
    stopped.touch("hold-" + step);
    testing::BackgroundProcess night(stopped.argv(), stopped.root(), stopped.env(), stopped.root() + "night.out");
    for (int i = 0; i < 3000 && !stopped.has("held-" + step); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(stopped.has("held-" + step)) << stopped.file("night.out");
    night.kill_group();
  }
  const auto again = stopped.run_night();
  EXPECT_EQ(again.status, 0) << again.out;
  // A day posted twice by the restarted night would show here as a difference from the reference.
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
  // Skips 11 characters, the room of a date such as 1988-01-04 and its space, so the line must be
  // at least that long. A time of 23:30:05.5 gives 82800 + 1800 + 5.5 = 84605.5.
  std::sscanf(line.c_str() + 11, "%d:%d:%lf", &h, &m, &s);
  return h * 3600 + m * 60 + s;
}

// Both are in seconds. The phase spans the calls of all lines together, overlaps and waits
// included, and the longest call is the unit it is measured against.
struct PollTimes {
  double phase = 0;    // first call started to last call done
  double longest = 0;  // one call, started to done
};

PollTimes poll_times(const std::string& state) {
  std::istringstream in(state);
  std::map<std::string, double> started;
  // 1e9 lies above any time of day (at most 86400), so the first started line replaces it.
  double first = 1e9, last = 0;
  PollTimes out;
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(" store ");
    if (line.find("KV0PNCR3") == std::string::npos || at == std::string::npos) continue;
    // The key runs up to " call ", as in " store 2 KV0PNCR3", and holds no call number. A store's
    // second call therefore replaces the start of its first, which has ended by then.
    const std::string who = line.substr(at, line.find(" call ") - at);
    const double t = line_seconds(line);
    if (line.find(" started") != std::string::npos) {
      started[who] = t;
      first = std::min(first, t);
    } else {
      // With calls from 10 to 14 and from 10.5 to 15, the longest is 4.5 and the phase 15 - 10 =
      // 5.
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
  // One table for each store keeps the calls alike, so the length of the phase depends on how the
  // stores are shared among the lines.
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
  // Eight stores on four lines make two calls one after the other on each line; the factor 1.1
  // leaves a tenth for starting them. A longest call of 10 s allows a phase of 22 s.
  EXPECT_LE(times.phase, 1.1 * times.longest * 2) << four.file("night/19880104/state.log");

  // Each call's lines stay together in KVDCOMX: every call ends before the next begins.
  std::istringstream comx(four.file("data/KVDCOMX"));
  int open_calls = 0, calls = 0;
  for (std::string line; std::getline(comx, line);) {
    if (line.rfind("Store: ", 0) == 0) {
      // A call whose lines were mixed with another's would still be open here, with a count of 1.
      EXPECT_EQ(open_calls, 0) << line;
      ++open_calls;
      ++calls;
    }
    if (line.find("Poll Completed") != std::string::npos) --open_calls;
  }
  // Eight calls for eight stores: none needed a second one.
  EXPECT_EQ(calls, 8);
  EXPECT_EQ(open_calls, 0);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(NightProcess, AStoreThatFailedBothCallsIsCompletedInTheMorningWithItsDayBookedOnce) {
  for (const char* program : {"kv0fin4", "kv0close", "kvcalendar", "kvfinsetup"})
    if (access(bin_path(program).c_str(), X_OK) != 0) GTEST_SKIP() << program << " not built";
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  Installation reference(fake.path("reference/"), true);
  Installation morning(fake.path("morning/"), true);
  for (auto* site : {&reference, &morning}) {
    site->add_store(1);
    site->add_store(2);
  }
  reference.write_settings({line.url()});
  ASSERT_EQ(reference.run_night().status, 0);

  // Store 2's register drops every call of the night.
  auto down =
      std::make_unique<testing::RegsimServer>(fake.dir(), "down", register_options({"--fault", "drop-after-blocks=1"}));
  // store_lines ties store 1 to the first line and store 2 to the second, so the failing register
  // meets store 2 alone.
  morning.write_settings({line.url(), down->url()}, "store_lines = 1:1 2:2\n");
  const auto night = morning.run_night();
  ASSERT_EQ(night.status, 1) << night.out;
  EXPECT_THAT(morning.file("night/19880105/summary.txt"), HasSubstr("not finished: poll failed"));

  // In the morning the register answers again, on a port of its own.
  testing::RegsimServer up(fake.dir(), "up", register_options());
  std::string settings = morning.file("night.conf");
  // Only the address changes; the second line keeps its place, so store_lines still sends store 2
  // there. The old URL is read from the server object, which must live until this is done.
  settings.replace(settings.find(down->url()), down->url().size(), up.url());
  std::ofstream(morning.root() + "night.conf") << settings;
  down.reset();
  auto argv = morning.argv();
  argv.push_back("--again");
  // Called directly because run_night() builds its arguments anew, without --again.
  const auto again = testing::run_process(argv, morning.root(), morning.env(), 280);
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(morning.store_files(), reference.store_files());  // each day booked once
  const std::string summary = morning.file("night/19880105/summary.txt");
  EXPECT_THAT(summary, HasSubstr("2 stores, 2 finished, 0 not finished"));
  EXPECT_THAT(summary, HasSubstr("1,2,3"));
  const std::string index = morning.file("night/19880105/index.html");
  // Store 1 took no part in the morning's run, yet the index must still list its page.
  EXPECT_THAT(index, HasSubstr("store-01.html"));
  EXPECT_THAT(index, HasSubstr("store-02.html"));
  const std::string state = morning.file("night/19880105/state.log");
  EXPECT_THAT(state, HasSubstr("night called again: stores 2\n"));
  // Counted over the night and the morning together: the finished store is not polled again.
  EXPECT_EQ(count_of(state, "store 1 KV0PNCR3 call 1 started"), 1) << state;
  // The failed polls kept store 2 out of the chain at night, so its one close is the morning's.
  EXPECT_EQ(count_of(state, "store 2 KV0CLOSE started"), 1) << state;
}

}  // namespace
}  // namespace kv
