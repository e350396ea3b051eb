// The poll soak: seeded store days polled over a noisy line (1% of the
// characters between poller and register lost or changed), with carrier
// drops and silences, up to three calls a day until one succeeds. Whatever
// the line does: nothing is marked received that is not byte for byte the
// register's table, every failed call ends "Unsuccessful." with poll result
// "N", and a successful one has every table.
//
// The normal run polls 12 days at that noise and 12 at a tenth of it;
// scripts/soak.sh runs the first with 1000 days (KV_SOAK_POLLS) and prints
// the figures (KV_SOAK_SEED, KV_SOAK_NOISE in characters a thousand, default
// 10, change the run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

#include "poll_fixture.h"
#include "poller/poll_list.h"
#include "storefiles/register_table_file.h"

namespace kv::poller {
namespace {

int env_number(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

class SoakDay : public PollFixture {
 public:
  void TestBody() override {}

  // A random day: 2-8 tables at poll list entries 16-30, maybe table 0, an
  // index built on an earlier day or none.
  void set_up(std::mt19937& rng) {
    std::set<int> numbers;
    const int count = 2 + static_cast<int>(rng() % 7);
    while (static_cast<int>(numbers.size()) < count) numbers.insert(1 + static_cast<int>(rng() % 40));
    std::map<int, int> list;
    int entry = 16;
    for (int t : numbers) {
      add_table(t, 10 + static_cast<int>(rng() % 900));
      list[entry] = t;
      entry += 1 + static_cast<int>(rng() % 2 == 0 && entry < 28);
    }
    if (rng() % 2) add_table(0, 10 + static_cast<int>(rng() % 300));
    set_poll_list(list);
    entries = list;
    if (rng() % 4 != 0) write_index();
  }

  void set_faults(std::mt19937& rng, unsigned seed, int noise_per_mille) {
    options.faults.clear();
    options.faults["noise"] = std::to_string(seed) + ":" + std::to_string(noise_per_mille);
    if (rng() % 4 == 0) options.faults["drop-after-blocks"] = std::to_string(1 + rng() % 30);
    if (rng() % 4 == 0)
      options.faults["silence-after-blocks"] = std::to_string(1 + rng() % 30) + ":" + std::to_string(3 + rng() % 18);
    settings.faults = regsim::register_faults(options.faults);
  }

  struct Call {
    bool succeeded;
    int naks, resyncs;
  };

  Call call() {
    fake.write_file("KVDCOMX", "");
    ports = std::make_unique<testing::SimulatedPorts>(fake.clock, options, settings);
    fake.env.serial = ports.get();
    PollerJob job(fake.env, block);
    EXPECT_EQ(run_job(job), 0);
    return {block.poll_result == "Y", job.dialogue().nak_count(), job.dialogue().resync_total()};
  }

  // What the store's flags and files say after a call.
  void check(const Call& c) {
    EXPECT_TRUE(block.poll_result == "Y" || block.poll_result == "N") << block.poll_result;
    EXPECT_EQ(last_log_line(), c.succeeded ? kSuccess : kFailure) << comm_log();
    std::array<int, storefiles::kPollListEntries> setup{};
    for (auto [e, t] : entries) setup[static_cast<std::size_t>(e - 1)] = t;
    for (const FetchStep& step : fetch_order(build_poll_list(setup, false, false))) {
      const auto table = settings.tables.find(step.table);
      const bool marked = flags().size() >= static_cast<std::size_t>(step.position) &&
                          flags()[static_cast<std::size_t>(step.position - 1)] == 'X';
      if (marked) {
        ASSERT_NE(table, settings.tables.end()) << "table " << step.table << " has no bytes, yet marked";
        EXPECT_EQ(fake.read_file(store_file(step.table)), table->second.hex) << "table " << step.table;
      } else if (c.succeeded && table != settings.tables.end()) {
        ADD_FAILURE() << "successful, yet table " << step.table << " not received";
      }
    }
  }

  std::string store_file(int t) const { return storefiles::register_table_stem(t) + ".001"; }

  std::map<int, int> entries;
};

struct SoakFigures {
  int calls = 0, succeeded = 0, days_complete = 0, naks = 0, resyncs = 0;
};

SoakFigures soak(int days, unsigned seed, int noise) {
  SoakFigures f;
  for (int d = 0; d < days && !::testing::Test::HasFailure(); ++d) {
    SCOPED_TRACE("day " + std::to_string(d) + " of seed " + std::to_string(seed));
    std::mt19937 rng(seed * 7919u + static_cast<unsigned>(d));
    SoakDay day;
    day.set_up(rng);
    for (int n = 1; n <= 3; ++n) {
      day.row()[1] = std::to_string(n);
      day.set_faults(rng, static_cast<unsigned>(rng()), noise);
      const SoakDay::Call c = day.call();
      day.check(c);
      ++f.calls;
      f.naks += c.naks;
      f.resyncs += c.resyncs;
      if (c.succeeded) {
        ++f.succeeded;
        ++f.days_complete;
        break;
      }
    }
  }
  std::cout << "soak: noise " << noise << " in 1000 characters, " << days << " days, " << f.calls << " calls, "
            << f.succeeded << " succeeded (" << (f.calls ? 100.0 * f.succeeded / f.calls : 0) << "%), "
            << f.days_complete << " days complete, " << f.naks << " NAKs, " << f.resyncs << " resynchronisations\n";
  return f;
}

TEST(PollSoak, NoisyLineMarksOnlyWholeTablesAndFailsCleanly) {
  soak(env_number("KV_SOAK_POLLS", 12), static_cast<unsigned>(env_number("KV_SOAK_SEED", 2026)),
       env_number("KV_SOAK_NOISE", 10));
}

// A tenth of that noise: the same promises, and most days get their tables.
TEST(PollSoak, LightNoiseLosesNothingAndMostDaysComplete) {
  const int days = 12;
  const SoakFigures f = soak(days, 2026, 1);
  EXPECT_GE(f.days_complete, days / 2);
}

}  // namespace
}  // namespace kv::poller
