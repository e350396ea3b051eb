// Inventory usage (tables 31 and 29) into KVDINVT, with the switch file,
// the report file and the exception lines.
#include <gtest/gtest.h>

#include "convert_fixture.h"

namespace kv::convert::test {
namespace {

// Runs the conversion over hand-built item and unit tables and checks the 380-byte records of
// KVDINVT.005 together with the text report INVT.005. The phase works only when NCRINVT.005 starts
// with 1 and the item table has at least two records, so most tests write the switch first and add
// a second item. An item finds its record by the item number stored in field 34, not by position,
// and gets a new record when none matches. offset() is the shared map from field number to byte
// position, used both to build records and to read them back.
constexpr std::size_t kInvt = 380;
// Marks a figure not yet taken in a new record, which keeps it distinct from a real count of 0.
constexpr float kUnset = -0.0001f;

// The defaults describe an item with no stock and no movement, so a test sets only what it checks.
// The ending and beginning counts are hexadecimal, "0000F0" being 240; price, movement, usage and
// waste are decimal digits.
struct Item {
  std::string name;
  std::string price = "000000";
  std::string f1 = "01", f2 = "0001";
  std::string ending = "000000", beginning = "000000";
  std::string movement = "000000";
  std::string usage = "0000000000";
  std::string fin_waste = "00000C", waste = "00000C";
  std::string units = "000201";  // third, second, first unit index
};

// Length 51 gives 102 characters, and the unit indexes at 97 to 102 end the record. The name's 30
// positions hold 15 characters.
std::string item_record(const Item& i) {
  Rec r(51);
  r.name(11, i.name, 30).at(41, i.price).at(51, i.f1).at(53, i.f2).at(57, i.ending).at(63, i.beginning);
  r.at(69, i.movement).at(75, i.usage).at(85, i.fin_waste).at(91, i.waste).at(97, i.units);
  return r;
}

std::string unit(const std::string& name) { return Rec(5).name(1, name, 10); }

// Byte offsets of the inventory record's fields.
std::size_t offset(int field) {
  // From field 28 on, every field is a 4-byte single; field 94 starts at 376 and ends the 380-byte
  // record.
  if (field >= 28) return 112 + 4 * (field - 28);
  // Earlier fields vary in width and need a table. Entry 0 is a filler so that the index is the
  // field number.
  static const std::size_t low[] = {0,  0,  18, 21, 24, 27, 33, 39, 45, 49, 53, 57,  59,  61,
                                    63, 67, 71, 75, 77, 79, 83, 87, 91, 95, 97, 102, 103, 107};
  return low[field];
}

class InventoryPhaseTest : public ConvertFixture {
 protected:
  void switch_file(const std::string& content) { fake.write_file("NCRINVT.005", content); }
  void units() { table(29, 5, {unit("EA"), unit("CS"), unit("LBS")}); }
  // The file stores singles in Microsoft Binary Format, so the bytes must be decoded rather than
  // copied into a float.
  float single(const std::string& rec, int field) const {
    return mbf::to_single(reinterpret_cast<const std::uint8_t*>(rec.data() + offset(field)));
  }
  std::string text(const std::string& rec, int field, std::size_t width) const {
    return rec.substr(offset(field), width);
  }
};

TEST_F(InventoryPhaseTest, TheSwitchFileMustStartWithTheNumber1) {
  // The absent case has to come first: that run creates the file, and nothing removes it
  // afterwards. "2\r\n1\r\n" and "0,1" show that a 1 further on does not count.
  const char* contents[] = {nullptr, "", "2\r\n1\r\n", "0,1", "abc"};
  for (const char* content : contents) {
    SCOPED_TRACE(content ? content : "(absent)");
    if (content) switch_file(content);
    table(31, 51, {item_record({"A"}), item_record({"B"})});
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(fake.has_file("NCRINVT.005"));  // created empty when absent
    EXPECT_EQ(fake.read_file("NCRINVT.005"), content ? content : "");
    EXPECT_FALSE(fake.has_file("INVT.005"));
    EXPECT_FALSE(fake.has_file("KVDINVT.005"));
    EXPECT_FALSE(fake.has_file("DAT029.005"));
  }
}

TEST_F(InventoryPhaseTest, ANewItemGetsItsRecordAndIsUpdatedAtOnce) {
  // Blanks around the number are accepted.
  switch_file(" 1 \r\n");
  units();
  Item buns{"BUNS"};
  buns.price = "000015";
  // Four base units per stock unit: movement 12 becomes 3, usage 7 becomes 1.75, waste -8 becomes
  // -2 and finished waste 2.00 becomes 0.50. The beginning and ending counts are not divided.
  buns.f1 = "04";
  buns.ending = "0000B4";
  buns.beginning = "0000F0";
  buns.movement = "00012B";
  buns.usage = "0000070000";
  buns.fin_waste = "00200C";
  buns.waste = "00008D";
  buns.units = "000201";
  table(31, 51, {item_record(buns), item_record({"PATTIES"})});
  ASSERT_EQ(run(), 0);

  const std::string rec = record("KVDINVT.005", 1, kInvt);
  ASSERT_EQ(rec.size(), kInvt);
  // Starts from zeros, so a byte that no put_ call below covers must be zero in the file too.
  std::string expected(kInvt, '\0');
  auto put_text = [&](int field, const std::string& value, std::size_t width) {
    expected.replace(offset(field), width, (value + std::string(width, ' ')).substr(0, width));
  };
  auto put_single = [&](int field, float value) { expected.replace(offset(field), 4, single_bytes(value)); };
  put_text(1, "BUNS", 18);
  for (int f : {2, 3, 4}) put_text(f, "", 3);
  for (int f : {5, 6, 7}) put_text(f, "", 6);
  put_single(8, 0.15f);
  put_text(11, "CS", 2);  // third unit index 0: the second unit's name
  put_text(12, "", 2);
  put_text(13, "", 2);
  put_single(14, 4);
  put_text(17, "CS", 2);
  put_text(18, "EA", 2);
  put_single(19, 1);
  put_text(23, "", 2);
  put_text(24, "D", 5);
  put_text(25, "Z", 1);
  put_text(26, "", 4);
  put_text(27, "", 5);
  put_single(34, 1);
  // These fields keep the marker, while 35, 41, 50, 59, 80 and 83 to 85 receive figures in the
  // same run.
  for (int f : {36, 44, 45, 53, 54, 62, 63, 71, 72}) put_single(f, kUnset);
  put_single(35, 240);
  put_single(80, 180);
  put_single(83, -2);
  put_single(84, 3);
  for (int f : {41, 50, 59}) put_single(f, 0.5f);
  put_single(85, 0.15f / 4);  // no stored cost: the unit price
  // Compares the whole record, which also shows that the usage of 1.75 goes to the report and not
  // into the record.
  EXPECT_EQ(hex_bytes(rec), hex_bytes(expected));

  const std::string report = fake.read_file("INVT.005");
  EXPECT_EQ(report.substr(0, report.find("\r\n\r\n") + 4),
            " 1  BUNS Price  .15   1  EA to a CS\r\n"
            "   4  CS to a CS\r\n"
            " Beginning  240.00\r\n"
            " Ending     180.00\r\n"
            " Received     3.00\r\n"
            " Usage        1.75\r\n"
            " Waste       -2.00\r\n"
            " FinWaste     0.50\r\n"
            "\r\n");
  EXPECT_NE(transcript().find("not found 1 \n"), std::string::npos);
}

TEST_F(InventoryPhaseTest, AnExistingRecordGetsCountsMovementsAndAverageCost) {
  switch_file("1");
  // Record 1 belongs to item 2, record 2 to item 1; item 1's cost is 2.00.
  std::string file(2 * kInvt, '\0');
  // Record numbers count from 1, as in the job's own file access.
  auto set = [&](int r, int field, float v) { file.replace((r - 1) * kInvt + offset(field), 4, single_bytes(v)); };
  set(1, 34, 2);
  set(2, 34, 1);
  set(2, 43, 2.0f);
  set(2, 35, 7);
  file.replace(kInvt + offset(25), 1, "Y");
  fake.write_file("KVDINVT.005", file);
  Item a{"FRIES"};
  a.price = "000300";
  a.beginning = "00000A";
  a.movement = "00010B";
  Item b{"OIL"};
  b.price = "000200";
  b.beginning = "00000A";
  b.movement = "00003D";  // not a receipt: an adjustment of -3
  table(31, 51, {item_record(a), item_record(b)});
  ASSERT_EQ(run(), 0);
  const std::string rec1 = record("KVDINVT.005", 2, kInvt);
  // Both tens come from the register's record, 0A at the beginning and 10 received. Weighting by
  // the stored count of 7 would give 44 / 17 instead.
  EXPECT_EQ(single(rec1, 85), 2.5f);  // (10 * 2 + 10 * 3) / 20
  EXPECT_EQ(single(rec1, 35), 7);     // a count already taken stays
  EXPECT_EQ(single(rec1, 84), 10);
  EXPECT_EQ(text(rec1, 25, 1), "Y");  // only a blank mark becomes Z
  EXPECT_EQ(text(rec1, 1, 18), "FRIES             ");
  const std::string rec2 = record("KVDINVT.005", 1, kInvt);
  EXPECT_EQ(single(rec2, 82), -3);
  EXPECT_EQ(single(rec2, 85), 2.0f);  // no stored cost: the unit price
  EXPECT_EQ(single(rec2, 35), 0);     // the unset marker was never there: 0 stays
  // Both items found their records by number, so nothing was appended.
  EXPECT_EQ(fake.read_file("KVDINVT.005").size(), 2 * kInvt);
}

TEST_F(InventoryPhaseTest, NegativeCountsAreAnExceptionAndOnlyTheNameIsWritten) {
  switch_file("1");
  Item bad{"SHAKES"};
  bad.beginning = "0000F0";
  bad.ending = "00FFFF";  // reads -1
  table(31, 51, {item_record({"X"}), item_record(bad)});
  ASSERT_EQ(run(), 0);
  const std::string report = fake.read_file("INVT.005");
  // One negative count rejects the item's postings as a whole: the valid beginning count of 240 is
  // not stored either.
  EXPECT_NE(report.find("INVT     2 SHAKES      contains invalid posting data... beg=  240  end=   -1\r\n"),
            std::string::npos);
  const std::string rec = record("KVDINVT.005", 2, kInvt);
  EXPECT_EQ(text(rec, 1, 18), "SHAKES            ");
  EXPECT_EQ(text(rec, 25, 1), "Z");
  EXPECT_EQ(single(rec, 35), kUnset);  // nothing else changed
}

TEST_F(InventoryPhaseTest, ItemsMarkedWWithLabourOptionYAndBlankNamesAreLeftAlone) {
  switch_file("1");
  block.labour_option = "Y";
  std::string file(kInvt, '\0');
  file.replace(offset(34), 4, single_bytes(1));
  // The mark is found despite the blanks around it in the five-character field.
  file.replace(offset(24), 5, "  W  ");
  fake.write_file("KVDINVT.005", file);
  Item w{"WASTE"};
  w.price = "000100";
  table(31, 51, {item_record(w), item_record({""}), item_record({" LEADING SPACE"})});
  ASSERT_EQ(run(), 0);
  // One unchanged record proves three things: the W item's new price was not stored, and neither
  // the empty name nor the one starting with a blank added a record. The latter still gets its
  // report entry.
  EXPECT_TRUE(fake.read_file("KVDINVT.005") == file);
  EXPECT_NE(fake.read_file("INVT.005").find(" 3   LEADING SPACE Price  0 "), std::string::npos);
}

TEST_F(InventoryPhaseTest, AFullInventoryFileIsAnExceptionLine) {
  switch_file("1");
  std::string file;
  for (int i = 1; i <= 999; ++i) {
    std::string r(kInvt, '\0');
    // Item numbers 1001 to 1999 match neither table item, so both need a new record and find no
    // room at 999.
    r.replace(offset(34), 4, single_bytes(static_cast<float>(1000 + i)));
    file += r;
  }
  fake.write_file("KVDINVT.005", file);
  table(31, 51, {item_record({"A"}), item_record({"B"})});
  ASSERT_EQ(run(), 0);
  EXPECT_NE(fake.read_file("INVT.005").find("Exeeded maximum length of Inventory file...\r\n"), std::string::npos);
  EXPECT_TRUE(fake.read_file("KVDINVT.005") == file);
  EXPECT_TRUE(fake.has_file("PLULIST.005"));  // the run goes on

  // A file of exactly 999 records is merely full; one more is a fatal error 9 for the run.
  fake.write_file("KVDINVT.005", file + std::string(kInvt, '\0'));  // 1000 records
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 38), "PROG kv0dncr3  ERROR    9  LINE   4040");
}

TEST_F(InventoryPhaseTest, UnitNamesNeedTwoRecordsAndAtMost255) {
  switch_file("1");
  table(29, 5, {unit("EA")});  // one record: no names
  table(31, 51, {item_record({"A"}), item_record({"B"})});
  ASSERT_EQ(run(), 0);
  // Fields 17 and 18 are adjacent and two bytes wide, so four bytes cover both unit names. The
  // default indexes 02 and 01 find no names to use.
  EXPECT_EQ(text(record("KVDINVT.005", 1, kInvt), 17, 4), "    ");

  // One more than the 255 names allowed.
  std::vector<std::string> many(256, unit("EA"));
  table(29, 5, many);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 38), "PROG kv0dncr3  ERROR    9  LINE   4010");
}

// The reason the other tests pair their item with a second one.
TEST_F(InventoryPhaseTest, AnItemFileOfOneRecordDoesNothing) {
  switch_file("1");
  table(31, 51, {item_record({"A"})});
  ASSERT_EQ(run(), 0);
  EXPECT_FALSE(fake.has_file("INVT.005"));
  EXPECT_FALSE(fake.has_file("KVDINVT.005"));
}

}  // namespace
}  // namespace kv::convert::test
