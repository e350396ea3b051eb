// A conversion meets a table index and tables that another program wrote:
// a missing or cut index, and counts that no register sends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "convert_fixture.h"
#include "storefiles/pos_file.h"

namespace kv::convert::test {
namespace {

std::vector<std::string> log_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

class HostileTablesTest : public ConvertFixture {
 protected:
  // Replaces field `field` (1-7) of the index record of `table` with text.
  void index_field(int table, int field, const std::string& text) {
    static constexpr int kOffsets[] = {0, 3, 8, 12, 16, 20, 25};
    static constexpr int kWidths[] = {3, 5, 4, 4, 4, 5, 6};
    std::string index = fake.read_file("KVDINDX.005");
    const std::size_t width = kWidths[field - 1];
    const std::string padded = std::string(width - std::min(width, text.size()), ' ') + text;
    index.replace(table * 33 + kOffsets[field - 1], width, padded.substr(0, width));
    fake.write_file("KVDINDX.005", index);
  }
  std::string pos_bytes() {
    std::string bytes(32, '\0');
    storefiles::encode_pos_record({"Transaction Counter 1", 4711, 0}, bytes.data());
    return bytes;
  }
};

TEST_F(HostileTablesTest, WithoutATableIndexTheRunStopsBeforeItWritesAnything) {
  struct Case {
    const char* what;
    std::string index;  // nullptr-like: "-" for a missing file
    int error;
    const char* reason;
  };
  const std::string whole = fake.read_file("KVDINDX.005");
  std::string malformed = whole;
  malformed[12 * 33 + 5] = 'x';
  std::string no_line_end = whole;
  no_line_end[80 * 33 + 32] = ' ';
  const std::vector<Case> cases = {
      {"missing", "-", 53, "missing"},
      {"empty", "", 62, "empty"},
      {"short", whole.substr(0, 5 * 33 + 7), 62, "short: 5 of 81 records"},
      {"malformed", malformed, 62, "record 13 malformed"},
      {"no line end", no_line_end, 62, "record 81 malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(fake.path("KVDINDX.005").c_str());
    if (c.index != "-") fake.write_file("KVDINDX.005", c.index);
    fake.write_file("KVDPOS.005", pos_bytes());
    fake.write_file("KVDELOG", "");
    fake.launcher.calls.clear();
    block.store_ext.clear();
    ASSERT_EQ(run(), 0);

    const auto lines = log_lines(fake.read_file("KVDELOG"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 38), "PROG kv0dncr3  ERROR   " + std::to_string(c.error) + "  LINE    115");
    EXPECT_EQ(lines[2], std::string(" OPERATION = no register tables: table index KVDINDX.005 ") + c.reason);
    EXPECT_NE(transcript().find(std::string("no register tables: table index KVDINDX.005 ") + c.reason),
              std::string::npos);
    ASSERT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(block.store_ext, "");
    // Nothing written: the books as they were, no index made up.
    EXPECT_EQ(fake.read_file("KVDPOS.005"), pos_bytes());
    EXPECT_EQ(fake.has_file("KVDINDX.005"), c.index != "-");
    if (c.index != "-") {
      EXPECT_EQ(fake.read_file("KVDINDX.005"), c.index);
    }
    EXPECT_FALSE(fake.has_file("DAT.005"));
    EXPECT_FALSE(fake.has_file("KVDHOUR.005"));
  }
}

// Counts no register sends stop the run with a logged error 9, at once,
// and the store files stay as they were.
TEST_F(HostileTablesTest, CountsBeyondTheCapacitiesAreALoggedErrorAndNothingIsWritten) {
  struct Case {
    const char* what;
    int table, field;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"hour records", 25, 2, "1e9"},  {"employees", 33, 2, "501"},        {"employees", 33, 2, "9e99"},
      {"plain PLUs", 60, 2, "1000"},   {"one level PLUs", 61, 2, "1E9"},   {"modifier choices", 61, 3, "10"},
      {"second level", 62, 4, "9e99"}, {"two level PLUs", 62, 2, "32767"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.text);
    for (const char* name : {"KVDPAY.005", "PLULIST.005", "KVDHOUR.005", "KVDAYSTK.005"}) {
      std::remove(fake.path(name).c_str());
    }
    table(25, 23, std::vector<std::string>(7, Rec(23)));
    table(33, 32, {Rec(32)});
    for (int t : {60, 61, 62}) table(t, 13, {Rec(13)}, 1, 1);
    index_field(c.table, c.field, c.text);
    fake.write_file("KVDPOS.005", pos_bytes());
    fake.write_file("KVDELOG", "");
    fake.launcher.calls.clear();
    block.labour_option = "Y";

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    const auto lines = log_lines(fake.read_file("KVDELOG"));
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 25), "PROG kv0dncr3  ERROR    9");
    EXPECT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(fake.read_file("KVDPOS.005"), pos_bytes());
    EXPECT_FALSE(fake.has_file("KVDPAY.005"));
    EXPECT_FALSE(fake.has_file("PLULIST.005"));
  }
}

// Lengths and counts that read as huge or as no number at all are held to
// what the register's header can hold: no undefined conversion (the
// sanitizer build checks float-to-integer casts), and the run ends.
TEST_F(HostileTablesTest, NumbersBeyondEveryRangeInTheIndexAreHeldToTheHeadersRange) {
  for (const char* text : {"9e99", "-9e99", "9E999", "1e38", "nan", "-1"}) {
    for (int field : {2, 3, 4, 6}) {
      SCOPED_TRACE(std::string(text) + " in field " + std::to_string(field));
      table(5, 21, {Rec(21), Rec(21)});
      table(34, 6, {Rec(6)});
      for (int t : {16, 17, 18, 25, 33, 60, 61, 62}) table(t, 32, {Rec(32)});
      for (int t : {5, 16, 17, 18, 25, 33, 34, 60, 61, 62}) index_field(t, field, text);
      block.labour_option = "Y";
      const auto start = std::chrono::steady_clock::now();
      ASSERT_EQ(run(), 0);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
  }
}

// A table file far larger than any register sends is refused, not read
// whole; the same for a store file beyond its capacity.
TEST_F(HostileTablesTest, AnOversizedFileIsALoggedErrorNotAnAbort) {
  {
    SCOPED_TRACE("table file");
    table(5, 21, {Rec(21)});
    // A sparse file: its length is what counts, not its blocks.
    const std::string path = fake.path("DAT005.005");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(storefiles::kIndexRecordLength) << 30), 0);
    fake.write_file("KVDELOG", "");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(log_lines(fake.read_file("KVDELOG"))[0].substr(0, 25), "PROG kv0dncr3  ERROR    7");
    std::remove(path.c_str());
  }
  {
    SCOPED_TRACE("sales item file");
    table(60, 13, {Rec(13)});
    fake.write_file("KVDITEM.005", "");
    ASSERT_EQ(::truncate(fake.path("KVDITEM.005").c_str(), off_t{20} << 30), 0);
    fake.write_file("KVDELOG", "");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(log_lines(fake.read_file("KVDELOG"))[0].substr(0, 25), "PROG kv0dncr3  ERROR    9");
  }
}

}  // namespace
}  // namespace kv::convert::test
