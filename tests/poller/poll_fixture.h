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

#include "frame/COMMONS.h"
#include "poller/framing.h"
#include "poller/poll_files.h"
#include "poller/poller_job.h"
#include "regsim/register_peer.h"
#include "simulated_line.h"
#include "storefiles/mbf.h"
#include "support/fake_env.h"

namespace kv::poller {

// Table content: `bytes` bytes that differ from table to table.
inline std::string table_hex(int number, int bytes) {
  std::string hex;
  for (int i = 0; i < bytes; ++i) hex += hex_digits((i * 7 + number * 13 + 1) & 0xFF, 2);
  return hex;
}

// The text of a communications log with every elapsed time replaced by "#".
inline std::vector<std::string> masked_lines(const std::string& log) {
  static const std::regex timer("Timer(:?) *-?[0-9.]+(E[-+][0-9]+)? ");
  static const std::regex minutes("\\( *-?[0-9.]+(E[-+][0-9]+)?  minutes\\)");
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = log.find("\r\n", from);
    if (end == std::string::npos) break;
    std::string line = log.substr(from, end - from);
    line = std::regex_replace(line, timer, "Timer$1 # ");
    line = std::regex_replace(line, minutes, "(# minutes)");
    lines.push_back(line);
    from = end + 2;
  }
  return lines;
}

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

  std::array<Text, kStoreFields>& row() { return block.store_table[1]; }

  void add_table(int number, int bytes, int record_length = 10) {
    regsim::RegisterTable t;
    t.number = number;
    t.record_length = record_length;
    t.record_count = record_length > 0 ? bytes / record_length : 0;
    t.hex = table_hex(number, bytes);
    settings.tables[number] = t;
  }

  // Poll list entries (entry -> table) in record 4 of KVD055.001.
  void set_poll_list(const std::map<int, int>& entries) {
    std::string file(4 * kSetupRecordLength, '\0');
    for (auto [entry, table] : entries) {
      const auto bytes = mbf::from_integer(static_cast<std::int16_t>(table));
      const std::size_t at = 3 * kSetupRecordLength + 10 * static_cast<std::size_t>(entry - 1);
      file[at] = static_cast<char>(bytes[0]);
      file[at + 1] = static_cast<char>(bytes[1]);
    }
    fake.write_file("KVD055.001", file);
  }

  // A table index as an earlier call built it from the register's tables.
  void write_index() {
    std::string index;
    for (int h = 0; h < kIndexRecords; ++h) {
      IndexFields f{h, 0, 0, 0, 0, 0, 0};
      if (auto t = settings.tables.find(h); t != settings.tables.end()) {
        f = {h, t->second.record_count, t->second.group1, t->second.group2, t->second.header_value5,
             t->second.record_length, t->second.byte_count()};
      }
      index += index_record_text(f);
    }
    fake.write_file("KVDINDX.001", index);
  }

  void fault(const std::string& name, const std::string& value = "") {
    options.faults[name] = value;
    settings.faults = regsim::register_faults(options.faults);
  }

  int run() {
    ports = std::make_unique<testing::SimulatedPorts>(fake.clock, options, settings);
    fake.env.serial = ports.get();
    PollerJob job(fake.env, block);
    return run_job(job);
  }

  std::string comm_log() const { return fake.read_file("KVDCOMX"); }
  std::vector<std::string> log_lines() const { return masked_lines(comm_log()); }
  bool log_has(const std::string& line) const {
    const auto lines = log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int log_count(const std::string& prefix) const {
    int n = 0;
    for (const auto& line : log_lines()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  std::string last_log_line() const {
    const auto lines = log_lines();
    return lines.empty() ? std::string() : lines.back();
  }
  const std::string& flags() const { return block.polled_flags[1]; }
  const std::string& wire() const { return ports->line().written(); }
  bool event(const std::string& text) const {
    const auto& e = ports->events();
    return std::find(e.begin(), e.end(), text) != e.end();
  }

  static constexpr const char* kSuccess = "    Poll Completed - Status: Successful!!! - Timer: #  (# minutes)";
  static constexpr const char* kFailure = "    Poll Completed - Status: Unsuccessful. - Timer: #  (# minutes)";

  testing::FakeEnv fake;
  Block block;
  regsim::RegsimOptions options;
  regsim::RegisterSettings settings;
  std::unique_ptr<testing::SimulatedPorts> ports;
};

}  // namespace kv::poller
