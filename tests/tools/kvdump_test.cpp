/*
 * Runs run_kvdump in-process and compares its exit status, its CSV and its error text with what a
 * user should see. The fixture gives a test its own temporary directory and a real file system.
 * The usual path is to write a file there, as records through StoreFile or as raw bytes through
 * replace_file, then to call run(), which leaves the two streams in out_ and err_ for the checks.
 * Dumping through an extended registry and the cutting of a file stem are tested without files.
 */
#include "tools/kvdump.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "storefiles/store_file.h"

namespace kv::tools {
namespace {

using platform::PathMode;

// A fresh directory for the files of one test, removed afterwards.
class KvdumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string and not a
    // literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "kvdump-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The slash belongs to dir_ because the tests build paths as dir_ + name.
    dir_ = pattern + "/";
    fs_ = platform::make_posix_file_system();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The layout comes from the file number alone and the name is free, so the same records can be
  // written under any spelling of a name.
  storefiles::StoreFile open(int file_number, const std::string& name) {
    const storefiles::FieldLayout layout = storefiles::FieldLayout::load(file_number);
    return storefiles::StoreFile(layout, fs_->open_records(dir_ + name, layout.record_length(), PathMode::Exact));
  }

  // Two hourly records: plain values, then texts that CSV must quote.
  void write_hourly(const std::string& name) {
    storefiles::StoreFile file = open(4, name);
    file.set_single(1, 100.0f);
    file.set_single(2, -1.0f);
    file.set_text(3, "AB");
    file.set_single(4, 0.5f);
    file.set_single(5, 430.0f);
    file.write(1);  // field 6 keeps its four zero bytes
    // Without this, record 2 would inherit 430 in field 5, which is not set again; the expected
    // row has 0 there.
    file.clear();
    file.set_single(1, 0.1f);
    file.set_single(2, 1e20f);
    file.set_text(3, "A,B");
    file.set_single(4, -1234.56f);
    file.set_text(6, "x\"y");
    file.write(2);
  }

  // The streams are members and keep their text, so both are emptied first; a test that runs the
  // tool twice then sees only the last run.
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return run_kvdump(*fs_, args, out_, err_);
  }

  std::string dir_;
  std::unique_ptr<platform::FileSystem> fs_;
  std::ostringstream out_, err_;
};

// Singles print in short form, 0.1f as 0.1 and 1e20f as 1e+20. A,B is quoted for its comma, x"y is
// quoted with its quote doubled, and the zero bytes of field 6 give an empty column.
const char* const kHourlyCsv =
    "record,net_sales,transactions,field3,labour_cost,labour_hours,field6\n"
    "1,100,-1,AB,0.5,430,\n"
    "2,0.1,1e+20,\"A,B\",-1234.56,0,\"x\"\"y\"\n";

TEST_F(KvdumpTest, HourlyFileAsCsv) {
  write_hourly("KVDHOUR.005");
  EXPECT_EQ(run({dir_ + "KVDHOUR.005"}), 0);
  EXPECT_EQ(out_.str(), kHourlyCsv);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(KvdumpTest, KindIsTheStemWhateverTheCaseAndExtension) {
  for (const char* name : {"kvdhour.005", "KvdHour.txt", "KVDHOUR", "KVDHOUR.a.b"}) {
    write_hourly(name);
    EXPECT_EQ(run({dir_ + name}), 0) << name;
    EXPECT_EQ(out_.str(), kHourlyCsv) << name;
  }
}

TEST_F(KvdumpTest, HeaderNamesEveryFieldOfTheTable) {
  struct Case {
    const char* name;
    int fields;
    int file_number;
  };
  for (const Case& c :
       {Case{"KVDINVT.005", 85, 1}, Case{"KVDPAY.005", 36, 2}, Case{"KVDITEM.005", 55, 3}, Case{"KVDHOUR.005", 6, 4}}) {
    // An empty file holds no records, so the header must be the whole output.
    fs_->replace_file(dir_ + c.name, "", PathMode::Exact);
    const storefiles::LayoutTable& table = storefiles::layout_table(c.file_number);
    std::string header = "record";
    for (int f = 1; f <= c.fields; ++f) header += "," + storefiles::field_name(table, f);
    EXPECT_EQ(run({dir_ + c.name}), 0) << c.name;
    EXPECT_EQ(out_.str(), header + "\n") << c.name;
  }
}

TEST_F(KvdumpTest, SalesItemIntegersAndTexts) {
  {
    // The inner block ends the StoreFile before the tool reads the same path.
    storefiles::StoreFile file = open(3, "KVDITEM.005");
    // Trailing spaces are dropped in the dump but leading ones stay: the row below expects two
    // spaces before FRIES.
    file.set_text(1, "  FRIES  ");
    file.set_single(2, 12.5f);
    file.set_integer(3, -7);
    file.set_integer(54, 32767);
    file.set_text(55, "LARGE");
    file.write(1);
  }
  EXPECT_EQ(run({dir_ + "KVDITEM.005"}), 0);
  std::string row = "1,  FRIES,12.5,-7";
  // Fields 4 to 53 were never set. Field 46 is the one text among them and prints as nothing, the
  // others as 0.
  for (int f = 4; f <= 53; ++f) row += f == 46 ? "," : ",0";
  row += ",32767,LARGE\n";
  const std::string csv = out_.str();
  EXPECT_EQ(csv.substr(csv.find('\n') + 1), row);
}

TEST_F(KvdumpTest, TrailingPartialRecordIsNotListed) {
  // A record is 24 bytes, so the second one lacks a single byte and only record 1 is listed.
  fs_->replace_file(dir_ + "KVDHOUR.005", std::string(24 + 23, '\0'), PathMode::Exact);
  EXPECT_EQ(run({dir_ + "KVDHOUR.005"}), 0);
  EXPECT_EQ(out_.str(), "record,net_sales,transactions,field3,labour_cost,labour_hours,field6\n1,0,0,,0,0,\n");
}

TEST_F(KvdumpTest, UnknownKindOfFileIsStatusTwo) {
  // The file exists, so status 2 can only come from its kind; a missing file gives 1.
  fs_->replace_file(dir_ + "KVDPOS.005", std::string(100, ' '), PathMode::Exact);
  EXPECT_EQ(run({dir_ + "KVDPOS.005"}), 2);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(err_.str().find("unknown kind of file"), std::string::npos);
}

TEST_F(KvdumpTest, MissingFileIsStatusOneAndStaysMissing) {
  EXPECT_EQ(run({dir_ + "KVDINVT.005"}), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(err_.str().find("no such file"), std::string::npos);
  // Looking for the file must not create it.
  EXPECT_FALSE(fs_->exists(dir_ + "KVDINVT.005", PathMode::Exact));
}

TEST_F(KvdumpTest, HelpVersionAndUsage) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out_.str().find("Usage: kvdump FILE"), std::string::npos);
  EXPECT_NE(out_.str().find("KVDHOUR KVDINVT KVDITEM KVDPAY"), std::string::npos);
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_EQ(out_.str().rfind("kvdump ", 0), 0u);
  for (const auto& args : {std::vector<std::string>{}, {"a", "b"}, {"--bogus"}, {""}}) {
    EXPECT_EQ(run(args), 2);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str().find("Usage: kvdump FILE"), std::string::npos);
  }
}

TEST_F(KvdumpTest, MoreKindsCanBeRegistered) {
  DumpRegistry registry = standard_dumps();
  std::string seen;
  // The function does not open the path, so no such file is needed. The lower-case key must still
  // match KVDPOS, and the path must arrive unchanged.
  registry.add("kvdpos", [&seen](platform::FileSystem&, const std::string& path) {
    seen = path;
    return Dump{{Table{"totals", {{"pos", Form::Text}}, {{std::string("x")}}}}};
  });
  std::ostringstream out, err;
  EXPECT_EQ(run_kvdump(*fs_, {"data/KVDPOS.005"}, out, err, registry), 0);
  EXPECT_EQ(seen, "data/KVDPOS.005");
  EXPECT_EQ(out.str(), "pos\nx\n");
  ASSERT_NE(registry.find("KvdHour"), nullptr);
  EXPECT_EQ(registry.find("KVDFIN"), nullptr);
}

TEST(FileStem, LastComponentUpToItsFirstDot) {
  // A dot in a directory name must not end the stem.
  EXPECT_EQ(file_stem("/data.d/KVDINVT.005"), "KVDINVT");
  EXPECT_EQ(file_stem("KVDHOUR"), "KVDHOUR");
  EXPECT_EQ(file_stem("a/b/kvdpay.x.y"), "kvdpay");
  EXPECT_EQ(file_stem("dir/.005"), "");
}

}  // namespace
}  // namespace kv::tools
