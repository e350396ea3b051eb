/*
 * Checks the record layouts of the four store files against tables written out here, then the
 * record files built on them. The expected tables drive one set of parameterised tests that walks
 * the fields of a record and compares type, offset and length. Later tests build paths, open real
 * files in a temporary directory and pass values through them. A value set on a file stays in its
 * record buffer until a write stores it, and a read replaces the buffer, so the order of these
 * calls decides what a test proves.
 */
#include "storefiles/layout.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "platform/files/files.h"
#include "storefiles/store_file.h"
#include "storefiles/store_path.h"
#include "support/error_number.h"

namespace kv::storefiles {
namespace {

using kv::testing::error_number_of;

// A run of consecutive fields of one type and width, as the record layouts
// are documented: each field of the run follows the one before at the next
// multiple of its byte count.
struct FieldRun {
  int first, last;
  char type;
  int width;
  // The offset is that of the first field, and field f lies at offset + (f - first) * bytes.
  // Inventory fields 8 to 10 thus start at 45, 49 and 53, and the next run at 57.
  std::size_t bytes, offset;
};

struct FileLayoutCase {
  int file_number;
  const char* title;
  const char* stem;
  std::size_t record_length;
  int field_count;
  // What is left of the record after its last field. It is stated separately so that a field added
  // or widened in the layout fails the test even if the record length still holds.
  std::size_t unused_bytes;
  std::vector<FieldRun> runs;
};

// The last run ends at 320 + 6 * 4 = 344, which leaves 36 of the 380 bytes.
const FileLayoutCase kInventory{
    1,
    "INVENTORY",
    "KVDINVT",
    380,
    85,
    36,
    {{1, 1, 'A', 18, 18, 0},   {2, 4, 'A', 3, 3, 18},    {5, 7, 'A', 6, 6, 27},    {8, 10, 'S', 6, 4, 45},
     {11, 13, 'A', 2, 2, 57},  {14, 16, 'S', 8, 4, 63},  {17, 18, 'A', 2, 2, 75},  {19, 22, 'S', 8, 4, 79},
     {23, 23, 'A', 2, 2, 95},  {24, 24, 'A', 5, 5, 97},  {25, 25, 'A', 1, 1, 102}, {26, 26, 'A', 4, 4, 103},
     {27, 27, 'A', 5, 5, 107}, {28, 42, 'S', 8, 4, 112}, {43, 43, 'S', 6, 4, 172}, {44, 51, 'S', 8, 4, 176},
     {52, 52, 'S', 6, 4, 208}, {53, 60, 'S', 8, 4, 212}, {61, 61, 'S', 6, 4, 244}, {62, 69, 'S', 8, 4, 248},
     {70, 70, 'S', 6, 4, 280}, {71, 78, 'S', 8, 4, 284}, {79, 79, 'S', 6, 4, 316}, {80, 85, 'S', 8, 4, 320}}};

// The last run ends at 160 + 6 * 4 = 184, which leaves 72 of the 256 bytes.
const FileLayoutCase kPayroll{2,
                              "PAYROLL",
                              "KVDPAY",
                              256,
                              36,
                              72,
                              {{1, 1, 'A', 26, 26, 0},
                               {2, 2, 'A', 10, 10, 26},
                               {3, 3, 'A', 6, 6, 36},
                               {4, 4, 'A', 11, 11, 42},
                               {5, 5, 'A', 1, 1, 53},
                               {6, 8, 'S', 9, 4, 54},
                               {9, 14, 'S', 6, 4, 66},
                               {15, 16, 'S', 7, 4, 90},
                               {17, 17, 'A', 11, 11, 98},
                               {18, 18, 'S', 6, 4, 109},
                               {19, 19, 'S', 7, 4, 113},
                               {20, 20, 'A', 1, 1, 117},
                               {21, 29, 'S', 7, 4, 118},
                               {30, 30, 'A', 6, 6, 154},
                               {31, 36, 'S', 7, 4, 160}}};

// Integers take two bytes whether they are shown 2, 3 or 4 wide, so the offsets follow from the
// types and not from the widths. The last field ends at 171 + 18 = 189, leaving 11 of 200 bytes.
const FileLayoutCase kSalesItems{
    3,
    "SALES ITEM",
    "KVDITEM",
    200,
    55,
    11,
    {{1, 1, 'A', 18, 18, 0},    {2, 2, 'S', 8, 4, 18},    {3, 3, 'I', 2, 2, 22},    {4, 4, 'S', 6, 4, 24},
     {5, 5, 'I', 3, 2, 28},     {6, 8, 'I', 4, 2, 30},    {9, 10, 'S', 7, 4, 36},   {11, 13, 'I', 4, 2, 44},
     {14, 15, 'S', 7, 4, 50},   {16, 18, 'I', 4, 2, 58},  {19, 20, 'S', 7, 4, 64},  {21, 23, 'I', 4, 2, 72},
     {24, 25, 'S', 7, 4, 78},   {26, 28, 'I', 4, 2, 86},  {29, 33, 'S', 7, 4, 92},  {34, 36, 'I', 4, 2, 112},
     {37, 45, 'S', 7, 4, 118},  {46, 46, 'A', 1, 1, 154}, {47, 52, 'I', 4, 2, 155}, {53, 54, 'I', 3, 2, 167},
     {55, 55, 'A', 18, 18, 171}}};

// The one layout without spare bytes: its last field ends at 20 + 4 = 24, the record length.
const FileLayoutCase kHourly{
    4,
    "HOURLY",
    "KVDHOUR",
    24,
    6,
    0,
    {{1, 2, 'S', 7, 4, 0}, {3, 3, 'A', 4, 4, 8}, {4, 5, 'S', 7, 4, 12}, {6, 6, 'A', 4, 4, 20}}};

class LayoutTables : public ::testing::TestWithParam<FileLayoutCase> {};

TEST_P(LayoutTables, TitleStemAndRecordLength) {
  const FileLayoutCase& c = GetParam();
  const LayoutTable& table = layout_table(c.file_number);
  EXPECT_EQ(table.title, c.title);
  EXPECT_EQ(table.stem, c.stem);
  EXPECT_EQ(table.record_length, c.record_length);
}

TEST_P(LayoutTables, EveryFieldAtItsDocumentedBytes) {
  const FileLayoutCase& c = GetParam();
  const FieldLayout layout = FieldLayout::load(c.file_number);
  int expected_field = 1;
  for (const FieldRun& run : c.runs) {
    // A gap or overlap in the expected runs would leave fields unchecked without notice, so the
    // test stops there.
    ASSERT_EQ(run.first, expected_field) << "runs must cover every field";
    for (int f = run.first; f <= run.last; ++f) {
      SCOPED_TRACE("field " + std::to_string(f));
      EXPECT_EQ(type_code(layout.type(f)), run.type);
      EXPECT_EQ(layout.slice(f).offset, run.offset + static_cast<std::size_t>(f - run.first) * run.bytes);
      EXPECT_EQ(layout.slice(f).length, run.bytes);
    }
    expected_field = run.last + 1;
  }
  EXPECT_EQ(layout.field_count(), c.field_count);
  // After the last run the next field would be one past the count, which proves that the runs
  // reach the end of the table.
  EXPECT_EQ(expected_field, c.field_count + 1);
  EXPECT_EQ(layout.record_length() - layout.bytes_used(), c.unused_bytes);
}

// Fields run from 1 to 99 at most. Numbers outside that range, and those past the last field of
// the file, answer with the type None, code B, and a slice of no bytes; asking for them is not an
// error.
TEST_P(LayoutTables, FieldsPastTheTableAreB) {
  const FileLayoutCase& c = GetParam();
  const FieldLayout layout = FieldLayout::load(c.file_number);
  for (int f : {0, -1, 100, 1000}) EXPECT_EQ(layout.type(f), FieldType::None) << f;
  for (int f = c.field_count + 1; f <= 99; ++f) {
    EXPECT_EQ(type_code(layout.type(f)), 'B') << f;
    EXPECT_EQ(layout.slice(f).length, 0u) << f;
  }
}

// The stem becomes part of each test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(FourFiles, LayoutTables, ::testing::Values(kInventory, kPayroll, kSalesItems, kHourly),
                         [](const auto& info) { return std::string(info.param.stem); });

TEST(LayoutTable, OnlyFileNumbersOneToFour) {
  EXPECT_EQ(error_number_of([] { layout_table(0); }), kIllegalFunctionCall);
  EXPECT_EQ(error_number_of([] { layout_table(5); }), kIllegalFunctionCall);
}

// Only the two text types take their size from the width. A double shown 3 wide still needs its 8
// bytes.
TEST(LayoutTable, BinaryFieldsIgnoreTheDisplayWidth) {
  EXPECT_EQ(byte_count(FieldType::Integer, 9), 2u);
  EXPECT_EQ(byte_count(FieldType::Single, 8), 4u);
  EXPECT_EQ(byte_count(FieldType::Double, 3), 8u);
  EXPECT_EQ(byte_count(FieldType::Text, 7), 7u);
  EXPECT_EQ(byte_count(FieldType::NumberText, 5), 5u);
}

// The double takes 8 bytes and the text 3, so 11 bytes would have to fit into 10. The layout
// refuses this when it is built, with a logic_error and not one of the numbered run errors,
// because the table itself is wrong.
TEST(LayoutTable, FieldsBeyondTheRecordLengthAreRefused) {
  static constexpr FieldEntry kTooLong[] = {{1, 8, FieldType::Double}, {2, 3, FieldType::Text}};
  static constexpr LayoutTable kTable{"TOO LONG", 10, "KVDTEST", kTooLong};
  EXPECT_THROW(FieldLayout{kTable}, std::logic_error);
}

struct PathCase {
  const char* stem;
  const char* ext;
};

class BadStorePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(BadStorePath, IsBadFileName) {
  EXPECT_EQ(error_number_of([this] { store_file_path("data/", GetParam().stem, GetParam().ext); }), kBadFileName);
}

// A separator of either kind is refused in the stem as well as in the extension, and so are two
// dots and an empty stem, so that a store's number cannot lead out of its directory.
INSTANTIATE_TEST_SUITE_P(Cases, BadStorePath,
                         ::testing::Values(PathCase{"KVDINVT", "../x"}, PathCase{"KVDINVT", "a/b"},
                                           PathCase{"KVDINVT", "a\\b"}, PathCase{"KVDINVT", ".."},
                                           PathCase{"../KVDINVT", "005"}, PathCase{"sub/KVDINVT", "005"},
                                           PathCase{"KV\\DINVT", "005"}, PathCase{"", "005"}));

TEST(StorePath, JoinsDirectoryStemAndExtension) {
  EXPECT_EQ(store_file_path("/data/", "KVDINVT", "005"), "/data/KVDINVT.005");
  EXPECT_EQ(store_file_path("", "KVDHOUR", "012"), "KVDHOUR.012");
  // The explicit length keeps the zero byte and the slash after it; taken as a plain literal, the
  // string would end after the 0 and be a good extension.
  EXPECT_EQ(error_number_of([] { store_file_path("d/", "KVDINVT", std::string("0\0/", 3)); }), kBadFileName);
}

// A fresh directory for the files of one test, removed afterwards.
class StoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvstore-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's, so it needs the string's own buffer, and
    // pattern holds the real directory afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Paths are made by appending to dir_, so the slash has to be there.
    dir_ = pattern + "/";
    fs_ = platform::make_posix_file_system();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void write_bytes(const std::string& name, std::size_t count) {
    fs_->replace_file(dir_ + name, std::string(count, 'x'), platform::PathMode::Exact);
  }

  std::string dir_;
  std::unique_ptr<platform::FileSystem> fs_;
};

// A part of a record at the end does not count: 53 bytes are two records of 24 and 5 bytes over,
// so 2, and 23 bytes are none.
TEST_F(StoreFileTest, RecordCountIsWholeRecordsOnly) {
  struct Case {
    std::size_t bytes;
    std::int64_t count;
  };
  for (const Case& c : {Case{0, 0}, Case{23, 0}, Case{24, 1}, Case{53, 2}, Case{72, 3}}) {
    write_bytes("KVDHOUR.005", c.bytes);
    StoreFile file = select_store_file(*fs_, 4, dir_, "005");
    EXPECT_EQ(file.record_count(), c.count) << c.bytes << " bytes";
  }
}

TEST_F(StoreFileTest, SelectCreatesAMissingFileEmpty) {
  StoreFile file = select_store_file(*fs_, 2, dir_, "017");
  EXPECT_EQ(file.record_count(), 0);
  EXPECT_TRUE(fs_->exists(dir_ + "KVDPAY.017", platform::PathMode::Exact));
}

TEST_F(StoreFileTest, SelectRefusesABadStoreExtension) {
  EXPECT_EQ(error_number_of([&] { select_store_file(*fs_, 1, dir_, "../005"); }), kBadFileName);
  EXPECT_EQ(error_number_of([&] { select_store_file(*fs_, 9, dir_, "005"); }), kIllegalFunctionCall);
}

// Singles are stored with the low mantissa byte first and the exponent, raised by 128, last; the
// sign takes the place of the leading 1 bit. 100 is 0.78125 * 2^7, so the exponent is 87 and the
// top byte C8 becomes 48 in hex. For -1 the exponent is 81 and the sign bit gives 80. Text is
// padded with blanks or cut to its 4 bytes.
TEST_F(StoreFileTest, HourlyRecordBytesAreTheDocumentedEncoding) {
  StoreFile file = select_store_file(*fs_, 4, dir_, "005");
  file.set_number(1, 100);
  file.set_single(2, -1.0f);
  file.set_text(3, "AB");
  file.set_number(4, 0.5);
  file.set_single(5, 430.0f);
  file.set_text(6, "TOOLONG");
  file.write(2);
  // The literals are split before the text because a hex escape would take the A and B of "AB" as
  // further digits. The lengths are given because the bytes contain zeros.
  const std::string expected = std::string(24, '\0') +  // record 1: the gap
                               std::string(
                                   "\x00\x00\x48\x87\x00\x00\x80\x81"
                                   "AB  ",
                                   12) +
                               std::string(
                                   "\x00\x00\x00\x80\x00\x00\x57\x89"
                                   "TOOL",
                                   12);
  EXPECT_EQ(fs_->read_file(dir_ + "KVDHOUR.005", platform::PathMode::Exact), expected);
  EXPECT_EQ(file.record_count(), 2);
}

TEST_F(StoreFileTest, SalesItemFieldsRoundTripThroughTheFile) {
  {
    // The inner block ends this file object before the file is opened again, so the values checked
    // below come from the file and not from a buffer.
    StoreFile file = select_store_file(*fs_, 3, dir_, "005");
    file.set_text(1, "CHEESEBURGER");
    file.set_number(2, 1234.5);
    file.set_number(3, -2.5);  // halves to even: -2
    file.set_integer(5, -32768);
    file.set_number(6, 32767);
    file.set_single(4, 17.25f);
    file.set_text(46, "X");
    file.set_text(55, "");
    file.write(1);
    // Without this, record 3 would carry the values of record 1, and its field 2 would not read 0
    // below.
    file.clear();
    file.set_number(34, 3);
    file.write(3);
  }
  StoreFile file = select_store_file(*fs_, 3, dir_, "005");
  ASSERT_EQ(file.record_count(), 3);
  file.read(1);
  EXPECT_EQ(file.text(1), "CHEESEBURGER      ");
  EXPECT_EQ(file.number(2), 1234.5);
  EXPECT_EQ(file.integer(3), -2);
  EXPECT_EQ(file.number(5), -32768);
  EXPECT_EQ(file.integer(6), 32767);
  EXPECT_EQ(file.single(4), 17.25f);
  EXPECT_EQ(file.text(46), "X");
  EXPECT_EQ(file.text(55), std::string(18, ' '));
  const FieldBytes raw = file.field(3);
  EXPECT_EQ(raw.type, FieldType::Integer);
  // -2 is FFFE in two's complement, stored with the low byte first.
  EXPECT_EQ(raw.bytes, std::string("\xFE\xFF", 2));
  EXPECT_EQ(file.field(56).type, FieldType::None);
  EXPECT_TRUE(file.field(56).bytes.empty());
  file.read(2);  // the gap left by writing record 3
  EXPECT_EQ(file.record(), std::string(200, '\0'));
  file.read(3);
  EXPECT_EQ(file.number(34), 3);
  EXPECT_EQ(file.number(2), 0);
  // Reading past the end gives a record of zero bytes, just like a gap, and no error.
  file.read(4);  // past the end
  EXPECT_EQ(file.record(), std::string(200, '\0'));
}

// The setters and getters check the field's type first: text into a number, a number into text, a
// single from an integer field and any number from a field past the table all mismatch. 32768 is
// one more than an integer holds, and 1e39 is beyond the largest single, about 1.7e38. Records
// count from 1, so 0 is refused like -1.
TEST_F(StoreFileTest, MisusedFieldsAreRunErrors) {
  StoreFile file = select_store_file(*fs_, 3, dir_, "005");
  EXPECT_EQ(error_number_of([&] { file.set_text(2, "12"); }), kTypeMismatch);
  EXPECT_EQ(error_number_of([&] { file.set_number(1, 1); }), kTypeMismatch);
  EXPECT_EQ(error_number_of([&] { file.number(56); }), kTypeMismatch);
  EXPECT_EQ(error_number_of([&] { file.single(3); }), kTypeMismatch);
  EXPECT_EQ(error_number_of([&] { file.set_number(3, 32768); }), kOverflow);
  EXPECT_EQ(error_number_of([&] { file.set_number(2, 1e39); }), kOverflow);
  EXPECT_EQ(error_number_of([&] { file.read(0); }), kBadRecordNumber);
  EXPECT_EQ(error_number_of([&] { file.write(-1); }), kBadRecordNumber);
}

// Every type code, the double and the number text included, through a
// layout of its own.
TEST_F(StoreFileTest, EveryTypeCodeRoundTrips) {
  static constexpr FieldEntry kFields[] = {{1, 5, FieldType::Text},
                                           {2, 6, FieldType::NumberText},
                                           {3, 4, FieldType::Integer},
                                           {4, 7, FieldType::Single},
                                           {5, 12, FieldType::Double}};
  static constexpr LayoutTable kTable{"ALL TYPES", 32, "KVDTEST", kFields};
  const FieldLayout layout{kTable};
  EXPECT_EQ(layout.bytes_used(), 5u + 6 + 2 + 4 + 8);
  // The length given here must be that of the layout, 32, although the fields use only 25 of it.
  StoreFile file(layout, fs_->open_records(dir_ + "KVDTEST.005", 32, platform::PathMode::Exact));
  file.set_text(1, "ab");
  file.set_text(2, " 12.5");
  file.set_number(3, 1234);
  file.set_number(4, 0.1);
  file.set_number(5, 0.1);
  file.write(1);
  // Emptying the buffer first makes sure that the values checked come from the read.
  file.clear();
  file.read(1);
  EXPECT_EQ(file.text(1), "ab   ");
  EXPECT_EQ(file.text(2), " 12.5 ");
  EXPECT_EQ(file.number(3), 1234);
  EXPECT_EQ(file.single(4), 0.1f);
  // The stored double has more mantissa bits than a C++ double, so 0.1 comes back exactly, while
  // the single above only equals 0.1f.
  EXPECT_EQ(file.double_number(5), 0.1);
  // 0.1 is 0.8 * 2^-3, and 128 - 3 = 125 is 7D in hex. The exponent is the last of the eight
  // bytes, index 7.
  EXPECT_EQ(std::string(file.field(5).bytes.substr(7, 1)), "\x7D");  // exponent byte of 0.1
}

}  // namespace
}  // namespace kv::storefiles
