// What the person who runs the night meets: settings checked before
// anything runs, the morning's call of the stores that did not finish, the
// night's own files failing, a state log cut or emptied, and the progress.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>

#include "fake_processes.h"
#include "frame/block_file.h"
#include "night/installation_lock.h"
#include "night/night_progress.h"
#include "night/night_status.h"
#include "night/night_supervisor.h"
#include "night/poll_progress.h"
#include "support/fake_env.h"
#include "support/file_system_wrapper.h"

namespace kv::night {
namespace {

using testing::FakeChain;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets its own temporary directory, clock and fake processes, and these last for the
// whole test. A second run() therefore works on the files the first one left, which is how the
// tests play a restart or the morning's call.
class Operator : public ::testing::Test {
 protected:
  // Sets up a small installation of stores 1 to 3, with extensions 001 to 003. Poll date 0104 and
  // year 1988 together put the night's files in night/19880104, the directory that night_file()
  // and several tests spell out.
  void SetUp() override {
    installation.run_state = 2;
    installation.data_dir = fake.dir() + "data/";
    installation.program_dir = fake.dir() + "bin/";
    for (int store = 1; store <= 3; ++store) {
      installation.store_table[static_cast<std::size_t>(store)][6] = "DIRECT";
      installation.store_table[static_cast<std::size_t>(store)][7] = "00" + std::to_string(store);
    }
    config.block_path = fake.path("KVBLOCK");
    config.night_dir = fake.path("night");
    config.poll_date = "0104";
    config.year_text = "1988";
    std::filesystem::create_directories(fake.path("data"));
    // run_night is given the path of the block, not this object. A test that changes installation
    // afterwards has to save it again before run(), or the night works from the old block.
    save_block(fake.files(), config.block_path, installation);
  }

  int run() { return run_on(fake.files()); }
  // Runs one night over the given file system, so that a test can put a failing one in its place.
  // Both streams are emptied first, so out and err hold the text of the latest run and a count of
  // lines is not spoiled by an earlier one.
  int run_on(platform::FileSystem& files) {
    out.str("");
    err.str("");
    NightHost host{files, fake.clock, processes, fake.diagnostics, out, false, "/dev/ttyS0"};
    host.errors = &err;
    return run_night(host, config);
  }
  // Lists the chains in the order they were spawned, such as "store 2 kv0pncr3 call 1". Store and
  // call number come from the copy of the block made at the spawn, so what a chain writes later
  // does not change them. The list grows across runs until a test clears processes.started, and a
  // chain that cannot start is not in it.
  std::vector<std::string> steps() const {
    std::vector<std::string> got;
    for (const auto& s : processes.started) {
      std::string step = "store " + std::to_string(static_cast<int>(s.block.store_number)) + " " + s.request.name;
      if (s.request.name == "kv0pncr3")
        step += " call " + s.block.store_table[static_cast<std::size_t>(s.block.store_number)][1];
      got.push_back(step);
    }
    return got;
  }
  std::string night_file(const std::string& name) const { return fake.read_file("night/19880104/" + name); }
  // Finds a store's line by its first word read as a number, so headings that begin with a word
  // are passed over. Without a match it returns an empty string, which would satisfy a
  // Not(HasSubstr(...)) check; such a check needs a positive one on the same row beside it.
  std::string summary_row(int store) const {
    std::istringstream in(night_file("summary.txt"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      int n = 0;
      if (words >> n && n == store) return line;
    }
    return "";
  }

  testing::FakeEnv fake;
  // Takes a reference to fake.clock, so it has to be declared after fake: members are constructed
  // in the order of their declaration.
  testing::FakeProcesses processes{fake.clock};
  Block installation;
  NightConfig config;
  std::ostringstream out, err;
};

TEST_F(Operator, EveryBadSettingIsOneLineOnStandardErrorAndNothingRuns) {
  std::filesystem::create_directories(fake.path("adirectory"));
  struct Case {
    const char* name;
    // Added after three good lines, so a fault in it is reported at night.conf:4. Some cases
    // repeat a key of those lines, such as block or night_dir, and the expected text then names
    // the added value, not the good one.
    std::string settings;  // added to a good settings file
    std::string says;
  };
  // The cases cover both places where a setting can be refused: the reading of the text, and
  // run_night's own checks of files, programs and ports. 1988 is a leap year, yet 0230 is still
  // refused because February then ends on day 29. The NUL case passes its length of 4 because a
  // plain C string would end at the NUL.
  const std::vector<Case> cases = {
      {"month", "poll_date = 1331\n", "night.conf:4: poll_date = 1331: month 13 is not a month; write"},
      {"day", "poll_date = 0230\n", "poll_date = 0230: month 02 has no day 30 in 1988"},
      {"year", "year_text = 0000\n", "year_text = 0000: the year 0000 is outside"},
      {"job", "jobs = KV0PNCR3 KV0DNRC3\n", "jobs = KV0PNCR3 KV0DNRC3: program KV0DNRC3 not found in "},
      {"device", "lines = ttyS0\n", "lines = ttyS0: not a port: ttyS0; write device paths"},
      {"url", "lines = rfc2217://10.0.0.5\n", "not a port: rfc2217://10.0.0.5"},
      {"zero", "block = /dev/zero\n",
       "block = /dev/zero: /dev/zero is a device or other special file, not a block file; set block = the "
       "installation's block file"},
      {"dir", "block = " + fake.path("adirectory") + "\n", "is a directory, not a block file"},
      {"missing", "block = " + fake.path("NOBLOCK") + "\n",
       "no block file " + fake.path("NOBLOCK") + " in " + fake.dir() + "; make one with: kvblock --file"},
      {"unknown", "colour = blue\n", "night.conf:4: colour = blue: unknown setting colour"},
      // A file that is not text still gives one short line a terminal shows.
      {"control bytes", "colour\x1B[2J = blue\n", "colour\\x1B[2J = blue: unknown setting colour\\x1B[2J; use"},
      {"long line", std::string(300, 'z') + "\n", "no '=' in \"" + std::string(100, 'z') + "...\"; write key"},
      {"NUL bytes", std::string("x\0y\n", 4), "night.conf: holds NUL bytes: it is not a text file; give --config"},
      // One fault for a line of the file, not one for each store it pins.
      {"pins", "lines = /dev/ttyS0\nstore_lines = 1:2 2:3 3:4 4:5 5:6\n",
       "store_lines = 1:2 2:3 3:4 4:5 5:6: store 1 on line 2, store 2 on line 3, store 3 on line 4 and 2 more, of 1 line"},
      {"pins of bad lines", "lines = ttyS0\nstore_lines = 1:2 2:3\n", "lines = ttyS0: not a port"},
      {"night_dir", "night_dir = " + fake.path("afile/night") + "\n",
       "night.conf:4: night_dir = " + fake.path("afile/night") + ": " + fake.path("afile") + " is not a directory"},
  };
  // An ordinary file where the night_dir case needs a directory, so afile/night cannot be made
  // beneath it.
  fake.write_file("afile", "");
  // A copy is needed because the loop overwrites config with the settings of each case that gets
  // as far as run(); config.block_path would then carry one case's bad block into the next.
  const std::string block_path = config.block_path;
  // Lower case, because the programs are looked up under lower-case names although the settings
  // and the message write KV0DNRC3.
  processes.missing_programs = {"kv0dnrc3"};
  for (const auto& c : cases) {
    const std::string text =
        "block = " + block_path + "\nnight_dir = " + fake.path("fresh") + "\nyear_text = 1988\n" + c.settings;
    NightSettings settings = read_night_settings(text, "night.conf");
    std::string lines;
    for (const auto& f : settings.faults) lines += "kv0dque: " + fault_text(f) + "\n";
    // Faults found while reading end the case here, and their text is put together as the program
    // would print it. With no such fault the night is really started, and the line has to come
    // from run_night on standard error. A case that gives no date gets 0104, so that a missing
    // date is not what gets reported.
    if (settings.faults.empty()) {
      if (settings.config.poll_date.empty()) settings.config.poll_date = "0104";
      config = settings.config;
      EXPECT_EQ(run(), kNightBadSettings) << c.name;
      lines = err.str();
      EXPECT_EQ(out.str(), "") << c.name;
    }
    // Counting line ends catches a second complaint about the same mistake, and also a control
    // byte or an overlong value that spills onto another line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << c.name << ": " << lines;
    EXPECT_THAT(lines, HasSubstr(c.says)) << c.name;
  }
  EXPECT_TRUE(processes.started.empty());
  // The good settings name this directory as night_dir, so its absence shows that even the cases
  // refused by run_night were refused before the directory was made.
  EXPECT_FALSE(std::filesystem::exists(fake.path("fresh")));
}

// Store 5 lies outside the three stores of SetUp. It gets a phone number in column 6, while column
// 7, its extension, stays empty. The message has to give the block's path, the field at fault and
// the assignment that would fill it.
TEST_F(Operator, AStoreWithAPhoneNumberButNoExtensionIsNamedWithItsLineOfTheBlock) {
  installation.store_table[5][6] = "5550005";
  save_block(fake.files(), config.block_path, installation);
  const std::string block_text = fake.read_file("KVBLOCK");
  EXPECT_EQ(run(), kNightBadSettings);
  EXPECT_THAT(err.str(), HasSubstr(config.block_path + ":"));
  EXPECT_THAT(err.str(), HasSubstr(": store_table[5][6] = 5550005: store 5 has a phone number but no extension"));
  EXPECT_THAT(err.str(), HasSubstr("set store_table[5][7]=EXT"));
  // The refused run must leave the block as it was, byte for byte; the text was read after
  // save_block, so it is exactly what the run was given.
  EXPECT_EQ(fake.read_file("KVBLOCK"), block_text);
  EXPECT_TRUE(processes.started.empty());
}

TEST_F(Operator, TwoStoresOfOneExtensionAreRefusedBeforeAnythingRuns) {
  // Files are matched without regard to case: "abc" and "ABC" are one store.
  for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{{"002", "002"}, {"abc", "ABC"}}) {
    installation.store_table[2][7] = first;
    installation.store_table[3][7] = second;
    save_block(fake.files(), config.block_path, installation);
    EXPECT_EQ(run(), kNightBadSettings) << second;
    const std::string said = err.str();
    // The later store is named as the one at fault and the earlier one as the owner of the
    // extension. The pair gives a single line, not one line for each of the two stores.
    EXPECT_THAT(said, HasSubstr(": store_table[3][7] = " + second + ": store 3 has the extension of store 2"));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(processes.started.empty());
  }
}

TEST_F(Operator, AStoreThatFailedBothCallsIsCalledAgainInTheMorningAndItsDayBookedOnce) {
  // The script holds this by reference, so setting it to false brings the register back for the
  // next run without a new script.
  bool register_down = true;
  processes.script = [&](const platform::SpawnRequest& r) {
    FakeChain chain;
    // The script is called before the chain counts as started, and reads the block the supervisor
    // has just prepared for it. That is how it can tell store 3's poll from the others, since the
    // request's name is the same for each store.
    const Block block = parse_block(testing::fake_detail::read(r.env.at("KV_BLOCK")));
    if (r.name == "kv0pncr3" && block.store_number == 3 && register_down) chain.poll_result = "N";
    return chain;
  };
  EXPECT_EQ(run(), kNightUnfinished);
  EXPECT_THAT(summary_row(3), HasSubstr("not finished: poll failed"));

  // In the morning the register is back.
  register_down = false;
  processes.started.clear();
  // Calls 1 and 2 were used up in the night, so the morning's call of store 3 is number 3. Stores
  // 1 and 2 finished, and no step of theirs may appear in the list.
  config.again = true;
  EXPECT_EQ(run(), kNightFinished) << out.str() << err.str();
  EXPECT_EQ(steps(), (std::vector<std::string>{"store 3 kv0pncr3 call 3", "store 3 kv0dncr3", "store 3 kv0int",
                                               "store 3 kv0close"}));
  for (int store = 1; store <= 3; ++store) EXPECT_THAT(summary_row(store), HasSubstr(" finished")) << store;
  EXPECT_THAT(summary_row(3), HasSubstr("1,2,3"));
  EXPECT_THAT(night_file("state.log"), HasSubstr("night called again: stores 3\n"));
  for (const char* page : {"store-01.html", "store-02.html", "store-03.html"})
    EXPECT_THAT(night_file("index.html"), HasSubstr(page));

  // Once more: nothing is left to call, and a finished store is called
  // only when named; its day is not converted, posted or closed again.
  processes.started.clear();
  EXPECT_EQ(run(), kNightFinished);
  EXPECT_TRUE(processes.started.empty());
  // Naming store 1 polls it although it is finished. Its only call so far was number 1, so this
  // one is call 2, and no kv0dncr3, kv0int or kv0close follows, which would book the same day
  // twice.
  config.again_stores = {1};
  EXPECT_EQ(run(), kNightFinished);
  EXPECT_EQ(steps(), (std::vector<std::string>{"store 1 kv0pncr3 call 2"}));
  EXPECT_THAT(summary_row(1), HasSubstr("finished, polled again (call 2)"));
  EXPECT_EQ(processes.started[0].block.polled_flags[1].find('X'), std::string::npos);  // every table fetched
}

TEST_F(Operator, ANightWithFewerStoresNamedKeepsEveryStoreInItsSummaryAndIndex) {
  EXPECT_EQ(run(), kNightFinished);
  // The second run names store 3 alone, on a night whose three stores are already finished.
  // Nothing has to run, but the summary and index are still written for the three stores of the
  // night, not cut down to the one named.
  config.stores = {3};
  processes.started.clear();
  EXPECT_EQ(run(), kNightFinished);
  EXPECT_TRUE(processes.started.empty());
  EXPECT_THAT(night_file("summary.txt"), HasSubstr("3 stores, 3 finished"));
  EXPECT_THAT(night_file("index.html"), HasSubstr("store-01.html"));
}

TEST_F(Operator, AStepTheNightsOwnFilesFailedIsNoFailedPollAndRunsAgainOnRestart) {
  bool disk_full = true;
  processes.script = [&](const platform::SpawnRequest& r) {
    FakeChain chain;
    const Block block = parse_block(testing::fake_detail::read(r.env.at("KV_BLOCK")));
    if (r.name == "kv0pncr3" && block.store_number == 2 && disk_full) {
      // With no return file and this exit code, the chain reports trouble with the night's files
      // and not with the store. That has to be kept apart from a poll result of N, which uses up a
      // call.
      chain.returns = false;  // the return leg could not write its file
      chain.exit_code = kNightFilesFailed;
    }
    return chain;
  };
  EXPECT_EQ(run(), kNightUnfinished);
  EXPECT_THAT(summary_row(2), HasSubstr("not finished: the night's own files failed"));
  EXPECT_THAT(summary_row(2), Not(HasSubstr("poll failed")));
  const auto first = steps();
  // A second call would meet the same full disk, so none is made. The restart below begins again
  // at call 1, which shows that the failed attempt was not counted. Stores 1 and 3 finished in the
  // first run and do not come back.
  EXPECT_EQ(std::count(first.begin(), first.end(), "store 2 kv0pncr3 call 2"), 0);

  disk_full = false;
  processes.started.clear();
  EXPECT_EQ(run(), kNightFinished) << out.str();
  EXPECT_EQ(steps(), (std::vector<std::string>{"store 2 kv0pncr3 call 1", "store 2 kv0dncr3", "store 2 kv0int",
                                               "store 2 kv0close"}));
}

// A directory whose disk is full: every file written under it is refused
// (the state log, appended to its page, still takes its lines).
class FullDirectory : public testing::FileSystemWrapper {
 public:
  // dir is compared as a plain prefix of the path, so it should end in a slash; without one,
  // "night" would also match a neighbour such as "night2/".
  FullDirectory(platform::FileSystem& inner, std::string dir) : FileSystemWrapper(inner), dir_(std::move(dir)) {}
  // Starts false so that the night can be set up, and may be switched at any point of a run. Only
  // writes made through this wrapper are refused: FakeProcesses writes with its own streams and is
  // not affected.
  bool full = false;

  void replace_file(const std::string& path, std::string_view content, platform::PathMode mode) override {
    // The check comes before the inner call, so a refused write leaves the file on disk untouched,
    // neither emptied nor cut short.
    refuse(path);
    inner().replace_file(path, content, mode);
  }
  void replace_name(const std::string& path, std::string_view content, platform::PathMode mode) override {
    refuse(path);
    inner().replace_name(path, content, mode);
  }
  void write_synced(const std::string& path, std::string_view content, platform::PathMode mode) override {
    refuse(path);
    inner().write_synced(path, content, mode);
  }

 private:
  // rfind with start 0 can match only at the beginning of the path, which makes it a test for a
  // prefix.
  void refuse(const std::string& path) const {
    if (full && path.rfind(dir_, 0) == 0) throw RunError(kDiskFull, path + ": No space left on device");
  }
  std::string dir_;
};

TEST_F(Operator, APollWhoseHandOffFoundTheNightsDirectoryFullIsCalledAgainOnRestartNotCountedAsFailed) {
  config.stores = {2};
  FullDirectory files(fake.files(), fake.path("night/"));
  bool fills = true;  // the first call fills the disk
  processes.script = [&](const platform::SpawnRequest& r) {
    FakeChain chain;
    // exchange gives the old value and sets false in one step, so the first poll fills the disk
    // and later ones do not. It stands after the name test because && then leaves the flag alone
    // for chains that are not polls.
    if (r.name == "kv0pncr3" && std::exchange(fills, false)) {
      // The tables came in; the block the hand-off writes found night_dir full.
      chain.returns = false;
      // An ordinary exit status, unlike the special code in the test above. The night has to find
      // out for itself, from its own directory refusing the block, that the store is not to blame.
      chain.exit_code = 1;
      // An effect is run when the chain ends, not when it is spawned. The disk is thus still free
      // while the call is prepared, and full by the time the supervisor deals with its end.
      chain.effect = [&](const platform::SpawnRequest&) { files.full = true; };
    }
    return chain;
  };
  EXPECT_EQ(run_on(files), kNightUnfinished);
  EXPECT_EQ(steps(), (std::vector<std::string>{"store 2 kv0pncr3 call 1"}));  // no second call on a full disk
  const std::string log = night_file("state.log");
  EXPECT_THAT(log, HasSubstr("store 2 KV0PNCR3 call 1 failed: the night's own files failed: exit status 1"));
  EXPECT_THAT(log, HasSubstr("its block cannot be written now: error 61: "));
  EXPECT_THAT(err.str(), HasSubstr("kv0dque: the night stopped: error 61: "));
  EXPECT_THAT(err.str(), HasSubstr("start it again with the same command"));

  // Space freed: the same command calls the store again as its first call.
  files.full = false;
  processes.started.clear();
  EXPECT_EQ(run_on(files), kNightFinished) << out.str() << err.str();
  EXPECT_EQ(steps(), (std::vector<std::string>{"store 2 kv0pncr3 call 1", "store 2 kv0dncr3", "store 2 kv0int",
                                               "store 2 kv0close"}));
  EXPECT_THAT(summary_row(2), HasSubstr(" finished"));
  EXPECT_THAT(summary_row(2), Not(HasSubstr("poll failed")));
}

TEST_F(Operator, AStoresBlockOfTheNightThatCannotBeReadStopsTheNightWithOneLineNamingIt) {
  EXPECT_EQ(run(), kNightFinished);
  fake.write_file("night/19880104/store-02.blk", "garbage\n");
  EXPECT_EQ(run(), kNightUnfinished);
  const std::string said = err.str();
  EXPECT_THAT(said, HasSubstr("kv0dque: the night stopped: " + fake.path("night/19880104/store-02.blk") + ":1: "));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(Operator, ANightRefusedBecauseAnotherRunsSaysSoOnStandardErrorAndLeavesNothing) {
  // Made from the same data directory and block path as run() uses. The lock is tied to these
  // paths, so with other paths the two nights would not meet.
  const auto paths = installation_lock_paths(installation.data_dir, config.block_path);
  const LockHolder other{fake.path("othernight/19880104/"), "1988-01-04 23:30:00", 4242};
  // The result has to stay in scope until run() has returned, since the locks are given up with
  // it. The holder's night is a different directory on purpose: the same night would be waited for
  // instead of refused.
  const auto held = take_installation_lock(fake.files(), fake.clock, paths, other, 0, [](const LockHolder&) {});
  ASSERT_EQ(held.held.size(), 2u);
  EXPECT_EQ(run(), kNightBadSettings);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "kv0dque: another night runs on this installation: the night in " +
                           fake.path("othernight/19880104/") + ", started at 1988-01-04 23:30:00 by process 4242; " +
                           "this night (" + fake.path("night/19880104/") + ") does not start\n");
  EXPECT_TRUE(processes.started.empty());
  EXPECT_FALSE(std::filesystem::exists(fake.path("night")));
}

TEST_F(Operator, AnEmptiedStateLogIsRefusedAndACutOneTrustsTheConversionsStamp) {
  // An empty log in an existing night directory is not taken for a new night. The run is refused
  // before any chain starts, because a fresh start could repeat work already done.
  std::filesystem::create_directories(fake.path("night/19880104"));
  fake.write_file("night/19880104/state.log", "");
  EXPECT_EQ(run(), kNightBadSettings);
  EXPECT_THAT(err.str(), HasSubstr("does not begin with \"night started\""));
  EXPECT_THAT(err.str(), HasSubstr("move it aside"));
  EXPECT_TRUE(processes.started.empty());

  // Cut after its first line: store 1's poll came back and its conversion
  // put its stamp, but neither is in the log.
  config.stores = {1};
  fake.write_file("night/19880104/state.log", "1988-01-04 23:30:00.000 night started: stores 1, 1 line\n");
  // Builds what a good first call leaves behind: the store's block and the return file of call 1,
  // both with result Y. The log has no line for the poll, so these files are the evidence that it
  // came back.
  Block polled = installation;
  polled.store_number = 1;
  polled.poll_result = "Y";
  save_block(fake.files(), fake.path("night/19880104/store-01.blk"), polled);
  save_block(fake.files(), fake.path("night/19880104/store-01-kv0pncr3-call1.return"), polled);
  // The stamp names the night 19880104, store 01 and the job KV0DNCR3. Poll and conversion
  // therefore both count as done, and the run goes on at kv0int.
  fake.write_file("data/KVDNIGHT.001", "19880104-01-KV0DNCR3\r\n");
  EXPECT_EQ(run(), kNightFinished) << out.str() << err.str();
  EXPECT_EQ(steps(), (std::vector<std::string>{"store 1 kv0int", "store 1 kv0close"}));
}

TEST(NightStatus, ANightRunsWhileTheInstallationsLockIsHeldForIt) {
  testing::FakeEnv fake;
  std::filesystem::create_directories(fake.path("data"));
  std::filesystem::create_directories(fake.path("night/19880104"));
  const auto paths = installation_lock_paths(fake.path("data/"), fake.path("KVBLOCK"));
  const std::string night = fake.path("night/19880104/");
  EXPECT_FALSE(night_running(fake.files(), paths, night));  // never started
  {
    // The holder's night is written as an absolute directory, the form in which night_running has
    // to recognise it. The inner block ends the lock's life, so the last check sees the same night
    // as stopped.
    const LockHolder me{absolute_night_dir(night), "1988-01-04 23:30:00", 4242};
    const auto lock = take_installation_lock(fake.files(), fake.clock, paths, me, 0, [](const LockHolder&) {});
    ASSERT_EQ(lock.held.size(), 2u);
    EXPECT_TRUE(night_running(fake.files(), paths, night));
    EXPECT_FALSE(night_running(fake.files(), paths, fake.path("night/19880103/")));  // the lock is another night's
  }
  EXPECT_FALSE(night_running(fake.files(), paths, night));  // stopped
}

TEST(NightStatus, AFinishedStoreCalledAgainInTheMorningStaysFinished) {
  NightConfig config;
  config.poll_date = "0104";
  config.year_text = "1988";
  // Store 1 went through KV0CLOSE in the night and was only polled in the morning, with no second
  // KV0CLOSE after it. The status must keep it finished because of the earlier line, while showing
  // the morning's call as its latest event.
  const std::string log =
      "1988-01-04 23:30:00.000 night started: trading day 01-03-1988, stores 1 2, 1 line\n"
      "1988-01-04 23:31:00.000 store 1 KV0CLOSE done\n"
      "1988-01-04 23:32:00.000 store 2 KV0PNCR3 call 2 failed: N\n"
      "1988-01-04 23:32:00.000 night finished: 1 of 2 stores finished\n"
      "1988-01-05 08:00:00.000 night started again: trading day 01-03-1988, stores 1 2, 1 line\n"
      "1988-01-05 08:00:00.000 night called again: stores 1\n"
      "1988-01-05 08:01:20.000 store 1 KV0PNCR3 call 2 done Y\n"
      "1988-01-05 08:01:20.000 night finished: 1 of 2 stores finished\n";
  const std::string text = night_status_text(log, config, false);
  EXPECT_THAT(text, HasSubstr("): finished (1 of 2 stores finished)\n"));
  EXPECT_THAT(text, HasSubstr("1 of 2 stores through KV0CLOSE\n"));
  EXPECT_THAT(text, HasSubstr("  store 1: finished, 08:01:20.000 KV0PNCR3 call 2 done Y\n"));
  EXPECT_THAT(text, HasSubstr("  store 2: not finished, 23:32:00.000 KV0PNCR3 call 2 failed: N\n"));
}

TEST(PollProgress, ReadsTheTablesBlocksAndBytesOffTheCallsOwnFiles) {
  std::string index;
  for (int t = 0; t < 81; ++t) {
    // The widths add up to 31 characters; with the two line-end characters and the closing NUL
    // that makes 34, which fits. The last field is the table's size in bytes: 167 for table 5, 900
    // for table 25 and 0 for the rest.
    char record[40];
    std::snprintf(record, sizeof record, "%3d%5d%4d%4d%4d%5d%6d\n\r", t, 0, 0, 0, 0, 0,
                  t == 5    ? 167
                  : t == 25 ? 900
                            : 0);
    index += record;
  }
  const std::string log =
      "Store: 001 Date: 01-04-1988 Time: 23:30:03 Call #: 1\r\n    Direct Connect  - Timer: 3.6145E-04 \r\n"
      "    Tables to poll:  5  25  \r\n    Polling Table 005 - Timer:  5.724566 \r\n"
      "    Table Received: 005 - Timer:  5.769328 \r\n    Polling Table 025 - Timer:  11.69978 \r\n";
  const std::string transcript =
      "Current file: 005      \nBlocks:   1   NAKs:   0\nCurrent file: 025      \n"
      "Blocks:   3   NAKs:   2";
  const PollProgress p = read_poll_progress(log, transcript, index);
  // The log has table 5 polled and received, but table 25 only begun. So 25 is the current table,
  // with the transcript's last counts, and of the 1067 bytes to come only the 167 of table 5 count
  // as received.
  EXPECT_EQ(p.table, 25);
  EXPECT_EQ(p.blocks, 3);
  EXPECT_EQ(p.naks, 2);
  EXPECT_TRUE(p.sizes_known);
  EXPECT_EQ(p.bytes_total, 167 + 900);
  EXPECT_EQ(p.bytes_received, 167);
  // A store's first call builds its table index from every table's header,
  // written after "Tables to poll:", and gives the list after them.
  const std::string first_call =
      "Store: 009 Date: 01-05-1988 Time: 00:31:25 Call #: 1\r\n"
      "    Tables to poll:     Header Received:  0  Status: P :   0    0   0   0   0    0     0\n\r\r\n"
      "    Header Received:  5  Status: D :   5    7   0   0   0   21   167\n\r\r\n"
      "    Header Received:  25  Status: D :  25   10   0   0   0   23   250\n\r\r\n"
      " 0  0  0  5  25  \r\n"
      "    Skipping Table  0 , 0 bytes indicated by header - Timer 1.031664 \r\n"
      "    Polling Table 005 - Timer:  6.894494 \r\n"
      "    Table Received: 005 - Timer:  6.938795 \r\n";
  const PollProgress building = read_poll_progress(first_call, "", "");
  // With no index the sizes come from the headers in the log: 167 and 250, together 417. They
  // count as known only once the list of tables follows the headers; cut off before " 0  0", the
  // same log leaves open whether more headers are to come.
  EXPECT_TRUE(building.sizes_known);
  EXPECT_EQ(building.bytes_total, 167 + 250);
  EXPECT_EQ(building.bytes_received, 167);
  EXPECT_FALSE(read_poll_progress(first_call.substr(0, first_call.find(" 0  0")), "", "").sizes_known);
  // A second call skips what the first got; no index: the sizes are not known.
  const PollProgress second = read_poll_progress(
      "    Tables to poll:  5  25  \r\n    Skipping Table 005; Already polled - Timer: 1 \r\n", "", "");
  EXPECT_FALSE(second.sizes_known);
}

TEST(NightProgressDisplay, PlainLinesHaveNoControlCodesAndTheLastFrameNamesEveryStoresEnd) {
  testing::FakeEnv fake;
  for (const auto style : {ProgressStyle::Lines, ProgressStyle::Terminal}) {
    std::ostringstream out;
    NightProgress progress(fake.files(), out, style);
    progress.night_started("01-04-1988", {1, 2}, 2, 1, 0);
    progress.event("1988-01-04 23:30:00.000 night started: stores 1 2, 2 lines\n");
    progress.poll_started(1, 1, 0, fake.path("none.comx"), fake.path("none.out"), fake.path("none.idx"), 0);
    progress.poll_started(2, 1, 1, fake.path("none.comx"), fake.path("none.out"), fake.path("none.idx"), 0);
    const auto frame = progress.frame(1);
    EXPECT_THAT(frame[0], HasSubstr("Night of 01-04-1988: 0 of 2 stores done (0 finished), 0:00:01 so far"));
    EXPECT_EQ(frame[1], "  time left: not known before the first call ends");
    EXPECT_THAT(frame[2], HasSubstr("line 1: store 1 call 1"));
    progress.refresh(1);
    progress.step_ended(1, 10);
    progress.store_ended(1, "finished", "1988-01-04 23:30:10.000", 10);
    progress.step_ended(2, 12);
    progress.store_ended(2, "not finished: poll failed", "1988-01-04 23:30:12.000", 12);
    progress.night_ended(12);
    const std::string shown = out.str();
    EXPECT_THAT(shown, HasSubstr("store 1 finished (1 of 2 stores done)\n"));
    EXPECT_THAT(shown, HasSubstr("store 2 not finished: poll failed (2 of 2 stores done)\n"));
    if (style == ProgressStyle::Lines) {
      EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
      EXPECT_EQ(shown.find('\r'), std::string::npos) << shown;
    } else {
      EXPECT_NE(shown.find("\x1b[J"), std::string::npos);
      // The sequence is three characters long, so this keeps what follows its last use: the final
      // frame. Both stores count as done there, but only store 1 as finished.
      const std::string last = shown.substr(shown.rfind("\x1b[J") + 3);
      EXPECT_THAT(last, HasSubstr("2 of 2 stores done (1 finished), 0:00:12 in all"));
      EXPECT_THAT(last, HasSubstr("store 1: finished"));
      EXPECT_THAT(last, HasSubstr("store 2: not finished: poll failed"));
    }
  }
}

TEST(NightProgressDisplay, TimeLeftComesFromTheBytesToComeAtTheSpeedALineShowed) {
  testing::FakeEnv fake;
  std::ostringstream out;
  NightProgress progress(fake.files(), out, ProgressStyle::Terminal);
  EXPECT_EQ(clock_text(3725), "1:02:05");
  // Three stores on one line, so their calls follow one another and their times add up.
  progress.night_started("01-04-1988", {1, 2, 3}, 1, 1, 0);
  fake.write_file(
      "s1.comx", "    Tables to poll:  5  \r\n    Header Received:  5 Status: A :   5    7   0   0   0   21  1000\r\n");
  progress.poll_started(1, 1, 0, fake.path("s1.comx"), fake.path("s1.out"), fake.path("none"), 0);
  // A negative value means that no time can be given yet.
  EXPECT_LT(progress.seconds_left(1), 0);  // nothing polled yet: no speed, no sizes of the others
  fake.write_file("s1.comx", fake.read_file("s1.comx") + "    Table Received: 005 - Timer: 9 \r\n");
  progress.step_ended(1, 10);  // 1000 bytes in 10 s
  progress.store_ended(1, "finished", "", 10);
  // Two calls of about 1000 bytes to come on the one line, at 100 bytes a second.
  EXPECT_NEAR(progress.seconds_left(10), 20, 0.01);
  EXPECT_EQ(progress.frame(10)[1], "  time left: about 0:00:20");

  // A store polled for the first time: no table index, and the headers of
  // its tables come one by one. It is taken at the size of the calls that
  // ended, less what it has received.
  fake.write_file("s2.comx",
                  "    Tables to poll:  5  25  \r\n"
                  "    Header Received:  5 Status: A :   5    7   0   0   0   21  400\r\n"
                  "    Table Received: 005 - Timer: 4 \r\n");
  // At second 14 this call has received 400 bytes in 4 s, again 100 a second. Its remaining 600
  // bytes take 6 s and store 3 another 10 s, so 16 s are left. The one header seen so far, of 400
  // bytes, must not be taken for the whole size.
  progress.poll_started(2, 1, 0, fake.path("s2.comx"), fake.path("s2.out"), fake.path("none"), 10);
  progress.refresh(14);
  EXPECT_NEAR(progress.seconds_left(14), (1000 - 400) / 100.0 + 1000 / 100.0, 0.01);
  // Every frame line fits an 80-column terminal, the time left included.
  for (const auto& line : progress.frame(14)) EXPECT_LE(line.size(), 79u) << line;
}

TEST(NightProgressDisplay, TheDeskTimeLeftCountsTheStoresThatRunSideBySide) {
  // Nine stores at the desk, store 1's jobs took 3 s: the eight left take
  // eight rounds one at a time, two rounds four at a time, and never less
  // than one store's time.
  struct Case {
    int desk_jobs;
    double left;
  };
  for (const Case c : {Case{1, 24}, Case{4, 6}, Case{8, 3}, Case{32, 3}}) {
    // A new display for each case, so that no time measured with one number of desk jobs enters
    // the next.
    testing::FakeEnv fake;
    std::ostringstream out;
    NightProgress progress(fake.files(), out, ProgressStyle::Lines);
    progress.night_started("01-04-1988", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, c.desk_jobs, 0);
    // No poll is started, so the time left is made up of desk work alone. For four jobs, the eight
    // stores left need 8 / 4 = 2 rounds of 3 s, which gives 6; for 32 jobs a single round of 3 s
    // remains.
    for (int store = 1; store <= 9; ++store) progress.desk_started(store, "KV0DNCR3", 0);
    progress.step_ended(1, 3);
    progress.store_ended(1, "finished", "", 3);
    EXPECT_NEAR(progress.seconds_left(3), c.left, 0.01) << "desk_jobs " << c.desk_jobs;
  }
}

}  // namespace
}  // namespace kv::night
