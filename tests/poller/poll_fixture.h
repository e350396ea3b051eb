// The poller job run in-process against the simulated line and register on
// the FakeEnv clock: a whole call, time-outs included, costs no real time.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frame/block.h"
#include "poll_test_files.h"
#include "poller/poll_files.h"
#include "poller/poller_job.h"
#include "regsim/register_peer.h"
#include "simulated_line.h"
#include "storefiles/mbf.h"
#include "support/fake_env.h"
#include "wire/framing.h"

namespace kv::poller {

// A test adds tables, a poll list and faults, calls run, and then reads the outcome from the log
// file, the block and the simulated line. The defaults describe store 1 on a direct line, so a
// test states only what differs.
class PollFixture : public ::testing::Test {
 public:
  PollFixture() {
    block.run_state = 2;
    block.store_number = 1;
    row()[1] = "1";
    row()[6] = "DIRECT";
    row()[7] = "001";
    block.data_dir = fake.dir();
    block.next_program = "KV0DQUE";
    block.serial_port = "1";
    options.mode = regsim::LineMode::Direct;
  }

  // Row 1 belongs to store_number 1, and the store's files end in .001 to match; flags reads the
  // same index.
  std::array<Text, kStoreFields>& row() { return block.store_table[1]; }

  void add_table(int number, int bytes, int record_length = 10) {
    settings.tables[number] = register_table(number, bytes, record_length);
  }

  // Poll list entries (entry -> table) in record 4 of KVD055.001.
  void set_poll_list(const std::map<int, int>& entries) { fake.write_file("KVD055.001", poll_setup_file(entries)); }
  // A table index as an earlier call built it from the register's tables.
  void write_index() { fake.write_file("KVDINDX.001", index_file(settings.tables)); }

  void fault(const std::string& name, const std::string& value = "") {
    // Faults add up over several calls, and naming one again replaces its value. The register's
    // settings are worked out anew from the whole map, so both sides agree.
    options.faults[name] = value;
    settings.faults = regsim::register_faults(options.faults);
  }

  int run() {
    // The line is built here and not in the constructor, so that it sees the tables and faults the
    // test has set. A second run replaces it, and wire and event then tell of the latest call
    // only.
    ports = std::make_unique<testing::SimulatedPorts>(fake.clock, options, settings);
    // The Env holds a plain pointer; the fixture's ports member owns the object and keeps it alive
    // after the run for the checks.
    fake.env.serial = ports.get();
    PollerJob job(fake.env, block);
    return run_job(job);
  }

  std::string comm_log() const { return fake.read_file("KVDCOMX"); }
  std::vector<std::string> log_lines() const { return masked_lines(comm_log()); }
  bool log_has(const std::string& line) const {
    // The lines are kept in one local vector, because each call of log_lines builds a new one and
    // both iterators must come from the same.
    const auto lines = log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int log_count(const std::string& prefix) const {
    int n = 0;
    // Counts lines that start with the prefix, where log_has wants the whole line to match.
    for (const auto& line : log_lines()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  std::string last_log_line() const {
    const auto lines = log_lines();
    return lines.empty() ? std::string() : lines.back();
  }
  const std::string& flags() const { return block.polled_flags[1]; }
  // Needs an earlier run, as event does: ports is null until then.
  const std::string& wire() const { return ports->line().written(); }
  bool event(const std::string& text) const {
    const auto& e = ports->events();
    return std::find(e.begin(), e.end(), text) != e.end();
  }

  static constexpr const char* kSuccess = kPollSucceeded;
  static constexpr const char* kFailure = kPollFailed;

  testing::FakeEnv fake;
  Block block;
  regsim::RegsimOptions options;
  regsim::RegisterSettings settings;
  std::unique_ptr<testing::SimulatedPorts> ports;
};

}  // namespace kv::poller
