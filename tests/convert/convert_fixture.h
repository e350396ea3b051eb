// A store with register tables for the conversion tests: table files and
// the table index written as the poller leaves them, the job state block of
// an unattended run for store 5 (extension 005), and readers of what the job
// wrote.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/convert_job.h"
#include "storefiles/mbf.h"
#include "storefiles/pos_file.h"
#include "storefiles/table_index.h"
#include "support/fake_env.h"

namespace kv::convert::test {

// A register record of L bytes as 2·L characters, all zero digits until set.
class Rec {
 public:
  explicit Rec(int register_length) : text_(2 * register_length, '0') {}
  // Characters from position `first` (1-based) on.
  Rec& at(int first, const std::string& chars) {
    text_.replace(first - 1, chars.size(), chars);
    return *this;
  }
  // A name as hex digit pairs, the field `chars` wide, padded with 00.
  Rec& name(int first, const std::string& name, int chars) {
    std::string hex;
    for (unsigned char c : name) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02X", c);
      hex += pair;
    }
    hex.resize(chars, '0');
    return at(first, hex);
  }
  const std::string& str() const { return text_; }
  operator std::string() const { return text_; }

 private:
  std::string text_;
};

inline std::string hex_bytes(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X ", c);
    out += pair;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

inline std::string single_bytes(float value) {
  const auto b = mbf::from_single(value);
  return std::string(b.begin(), b.end());
}

class ConvertFixture : public ::testing::Test {
 protected:
  ConvertFixture() {
    fake.chdir_into();
    block.run_state = 2;
    block.store_number = 5;
    block.store_table[5][7] = "005";
    block.data_dir = fake.dir();
    block.next_program = "kv0dque";
    block.conversion_date = "DAY0507";  // 7 May: a Saturday in 1988
    index_.fill(storefiles::TableEntry{});
    write_index();
  }

  // Writes the table file and its index entry (record count = records).
  void table(int number, int register_length, const std::vector<std::string>& records, int group1 = 0, int group2 = 0) {
    std::string content;
    for (const auto& r : records) content += r;
    table_raw(number, content, static_cast<float>(records.size()), register_length, group1, group2);
  }
  void table_raw(int number, const std::string& content, float record_count, int register_length, int group1 = 0,
                 int group2 = 0) {
    fake.write_file(table_name(number), content);
    storefiles::TableEntry& e = index_[number];
    e.table = static_cast<float>(number);
    e.record_count = record_count;
    e.group1 = static_cast<float>(group1);
    e.group2 = static_cast<float>(group2);
    e.record_length = static_cast<float>(register_length);
    e.byte_count = static_cast<float>(content.size() / 2 + 20);
    write_index();
  }
  static std::string table_name(int number) {
    char name[16];
    std::snprintf(name, sizeof name, number == 34 ? "DATP%03d.005" : "DAT%03d.005", number);
    return name;
  }

  int run() {
    ConvertJob job(fake.env, block);
    return run_job(job);
  }

  std::vector<storefiles::PosTotal> pos() const {
    const std::string bytes = fake.read_file("KVDPOS.005");
    std::vector<storefiles::PosTotal> totals;
    for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32)
      totals.push_back(storefiles::decode_pos_record(bytes.data() + at));
    return totals;
  }
  // Record n (from 1) of a file with records of `length` bytes.
  std::string record(const std::string& file, int n, std::size_t length) const {
    const std::string bytes = fake.read_file(file);
    if (bytes.size() < n * length) return {};
    return bytes.substr((n - 1) * length, length);
  }
  // Everything printed on the screen, lines ended by "\n".
  std::string transcript() const {
    std::string out;
    for (const auto& entry : fake.display.log) {
      if (entry == "eol") {
        out += "\n";
      } else if (entry.rfind("print ", 0) == 0) {
        out += entry.substr(entry.find(' ', 6) + 1);
      }
    }
    return out;
  }

  kv::testing::FakeEnv fake;
  Block block;

 private:
  void write_index() {
    std::string content;
    for (const auto& e : index_) content += storefiles::format_index_record(e);
    fake.write_file("KVDINDX.005", content);
  }
  std::array<storefiles::TableEntry, 81> index_{};
};

}  // namespace kv::convert::test
