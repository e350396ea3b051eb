// Sales items (tables 16-18, 60-62 and the modifier names of table 24) into
// KVDITEM, with the plulist exceptions file.
#include <gtest/gtest.h>

#include <map>

#include "convert_fixture.h"

namespace kv::convert::test {
namespace {

// Length in bytes of one KVDITEM record.
constexpr std::size_t kItem = 200;

// The PLU is four hex digits: 007B is item 123. The mask at 7-8 chooses the modifier names in
// table 24, and the name field holds eight letters.
Rec descriptor(const std::string& plu, const std::string& mask, const std::string& name, const std::string& code) {
  return Rec(14).at(1, plu).at(7, mask).name(11, name, 16).at(27, code);
}
// The amount is five digits of cents and a sign letter: 01200C is 12.00 and 00550D is -5.50.
Rec sold(const std::string& amount, const std::string& quantity) { return Rec(13).at(1, amount).at(7, quantity); }
// A modifier name has room for four letters, hence THRE and EIGH below.
std::string modifier(const std::string& name) { return Rec(4).name(1, name, 8); }

std::string int_bytes(std::int16_t v) {
  const auto b = mbf::from_integer(v);
  return std::string(b.begin(), b.end());
}

// A sales item record with its name and PLU number; quantity field 34 preset.
std::string item(float plu, const std::string& name, std::int16_t quantity = 0) {
  // The name is at bytes 0-17, the PLU at 18-21 and the quantity at 112-113. The rest stays zero,
  // so comparing whole records also shows that a conversion wrote nothing else.
  std::string r(kItem, '\0');
  r.replace(0, 18, (name + std::string(18, ' ')).substr(0, 18));
  r.replace(18, 4, single_bytes(plu));
  r.replace(112, 2, int_bytes(quantity));
  return r;
}
// The record expected after an update: the item plus its code at 22-23 and its amount at 24-27.
std::string sold_item(float plu, const std::string& name, std::int16_t code, float amount, std::int16_t quantity) {
  std::string r = item(plu, name, quantity);
  r.replace(22, 2, int_bytes(code));
  r.replace(24, 4, single_bytes(amount));
  return r;
}

class SalesItemPhaseTest : public ConvertFixture {
 protected:
  void items(const std::vector<std::string>& records) {
    std::string file;
    for (const auto& r : records) file += r;
    fake.write_file("KVDITEM.005", file);
  }
  // Table 24 with the names at the given record numbers.
  void modifiers(const std::map<int, std::string>& names) {
    // The highest key sets the length of the table and gaps get blank names. The map must not be
    // empty, and its keys count from 1.
    std::vector<std::string> records(names.rbegin()->first, modifier(""));
    for (const auto& [r, n] : names) records[r - 1] = modifier(n);
    table(24, 4, records);
  }
};

TEST_F(SalesItemPhaseTest, PlainPlusUpdateTheirItemOrGoToTheExceptions) {
  items({item(123, "OLD NAME"), item(999, "UNTOUCHED")});
  table(16, 14,
        {descriptor("007B", "00", "BURGER", "05"), descriptor("FFFF", "00", "", "00"),
         descriptor("0065", "00", "FRIES", "06")});
  // Each descriptor goes with the totals record of the same position. The second descriptor is
  // FFFF, an unused slot, so its 99.99 reaches neither an item nor the exceptions file.
  table(60, 13, {sold("01200C", "000010"), sold("09999C", "000099"), sold("00550D", "000003")});
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(hex_bytes(record("KVDITEM.005", 1, kItem)), hex_bytes(sold_item(123, "BURGER", 5, 12.0f, 10)));
  EXPECT_TRUE(record("KVDITEM.005", 2, kItem) == item(999, "UNTOUCHED"));
  EXPECT_EQ(fake.read_file("PLULIST.005"), "\"PLU not on file :\",101,\"FRIES\",-5.5,\" Sold:\",3\r\n");
  EXPECT_NE(transcript().find(" found\n"), std::string::npos);
  EXPECT_NE(transcript().find(" not found\n"), std::string::npos);
}

TEST_F(SalesItemPhaseTest, OneModifierLevelTakesItsGroupFromTheMask) {
  // A modified item has the PLU number plus the modifier's place over ten. 123.1 has no exact
  // binary form, so the numbers are built in float steps; other steps could round to a different
  // last bit.
  const float sml = 123.0f + 1.0f / 10.0f, med = 123.0f + 2.0f / 10.0f, big = 123.0f + 3.0f / 10.0f;
  items({item(sml, ""), item(med, ""), item(big, ""), item(7.1f, ""), item(7.2f, "")});
  // Mask 04: group 2, records (7 - 2) * 3 + j; mask 00: group 1, records 6 * 3 + j.
  modifiers({{16, "SML"}, {17, "MED"}, {18, "BIG"}, {19, "ONE"}, {20, "TWO"}, {21, "THRE"}});
  table(17, 14,
        {descriptor("FFFF", "00", "", "00"), descriptor("007B", "04", "SODA", "01"),
         descriptor("0007", "00", "FRIESMED", "02")});
  // Three totals go to each PLU, one per modifier. The FFFF descriptor comes first, yet records
  // 1-3 belong to SODA and 4-6 to FRIESMED, so 7.2 gets record 5.
  table_raw(61,
            sold("00100C", "000001").str() + sold("00200C", "000002").str() + sold("00300C", "000003").str() +
                sold("00400C", "000004").str() + sold("00500C", "000005").str() + sold("00600C", "000006").str(),
            3, 13, 3);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(hex_bytes(record("KVDITEM.005", 1, kItem)), hex_bytes(sold_item(sml, "SODASML", 1, 1, 1)));
  EXPECT_EQ(hex_bytes(record("KVDITEM.005", 3, kItem)), hex_bytes(sold_item(big, "SODABIG", 1, 3, 3)));
  EXPECT_EQ(hex_bytes(record("KVDITEM.005", 5, kItem)), hex_bytes(sold_item(7.2f, "FRIESMEDTWO", 2, 5, 5)));
  // Item 7.3 is not in the file, so its sales are listed here. The list puts a space before the
  // modifier, which the item record above does not.
  EXPECT_EQ(fake.read_file("PLULIST.005"), "\"PLU not on file :\",7.3,\"FRIESMED THRE\",6,\" Sold:\",6\r\n");
}

TEST_F(SalesItemPhaseTest, TwoModifierLevelsAndTheirPluNumbers) {
  // Mask 06: k1 = 1, k2 = 2; g1 = g2 = 2. First level records (7 - 2) * 2 + j,
  // second level (7 - 1) * 2 + j2.
  auto v = [](int j, int j2) { return (150.0f + static_cast<float>(j) / 10.0f) + static_cast<float>(j2) / 1000.0f; };
  items({item(v(1, 1), ""), item(v(1, 2), ""), item(v(2, 1), ""), item(v(2, 2), "", 77)});
  modifiers({{11, "HOT"}, {12, "ICED"}, {13, "SM"}, {14, "LG"}});
  // 0096 is 150 in hex, the base of the numbers v makes: the first level adds tenths, the second
  // thousandths, so v(1, 2) is 150.102.
  table(18, 14, {descriptor("0096", "06", "TEA", "09")});
  // Two groups of two make four totals, with the second level running fastest: record 3 is first
  // modifier 2 with second modifier 1, item 150.201.
  table_raw(62,
            sold("00100C", "000001").str() + sold("00200C", "000002").str() + sold("00300C", "000003").str() +
                sold("00400C", "040000").str(),
            1, 13, 2, 2);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(hex_bytes(record("KVDITEM.005", 2, kItem)), hex_bytes(sold_item(v(1, 2), "TEAHOT LG", 9, 2, 2)));
  EXPECT_EQ(hex_bytes(record("KVDITEM.005", 3, kItem)), hex_bytes(sold_item(v(2, 1), "TEAICED SM", 9, 3, 3)));
  // 40000 does not fit a 16-bit integer: the quantity keeps its old value.
  EXPECT_EQ(hex_bytes(record("KVDITEM.005", 4, kItem)), hex_bytes(sold_item(v(2, 2), "TEAICED LG", 9, 4, 77)));
  EXPECT_EQ(fake.read_file("PLULIST.005"), "");
}

// The first level's name is found through k2 and the second level's through k1, as with mask 06
// above. Swapping them would give XSIX EIGH.
TEST_F(SalesItemPhaseTest, Mask05TakesBit2AsTheFirstGroup) {
  auto v = [](int j, int j2) { return (20.0f + static_cast<float>(j) / 10.0f) + static_cast<float>(j2) / 1000.0f; };
  items({item(v(1, 1), "")});
  // k1 = 2, k2 = 0, g1 = g2 = 1: first level record 7 * 1 + 1 = 8, second (7 - 2) + 1 = 6.
  modifiers({{6, "SIX"}, {8, "EIGH"}});
  table(18, 14, {descriptor("0014", "05", "X", "01")});
  table_raw(62, sold("00100C", "000001").str(), 1, 13, 1, 1);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(record("KVDITEM.005", 1, kItem).substr(0, 18), "XEIGH SIX         ");
}

// Unlike the payroll hours, sales figures are overwritten: after the second run the item holds
// 15.00 and 12, not the sums 27.00 and 22.
TEST_F(SalesItemPhaseTest, ASecondConversionReplacesTheFigures) {
  items({item(123, "")});
  table(16, 14, {descriptor("007B", "00", "BURGER", "05")});
  table(60, 13, {sold("01200C", "000010")});
  ASSERT_EQ(run(), 0);
  table(60, 13, {sold("01500C", "000012")});
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(hex_bytes(record("KVDITEM.005", 1, kItem)), hex_bytes(sold_item(123, "BURGER", 5, 15, 12)));
}

TEST_F(SalesItemPhaseTest, ATotalsTableTooShortSkipsOnlyItsPart) {
  // Item 3 with modifier 1 on both levels, 3.101.
  const float two_levels = (3.0f + 1.0f / 10.0f) + 1.0f / 1000.0f;
  items({item(1, ""), item(2.1f, ""), item(two_levels, "")});
  table(16, 14, {descriptor("0001", "00", "A", "01")});
  table(60, 12, {sold("00100C", "000001")});  // L below 13
  table(17, 14, {descriptor("0002", "02", "B", "01")});
  table_raw(61, "", 0, 13, 1);  // no records
  // Both levels work out to record 8, so M appears twice; record 7 is there to show up if the
  // position were off by one.
  modifiers({{7, "N"}, {8, "M"}});
  table(18, 14, {descriptor("0003", "01", "C", "01")});  // k1 = k2 = 0: record 7 * 1 + 1
  table_raw(62, sold("00100C", "000001").str(), 1, 13, 1, 1);
  ASSERT_EQ(run(), 0);
  // The skipped parts leave their items wholly unchanged: not even the name from the descriptor is
  // written.
  EXPECT_TRUE(record("KVDITEM.005", 1, kItem) == item(1, ""));
  EXPECT_TRUE(record("KVDITEM.005", 2, kItem) == item(2.1f, ""));
  EXPECT_EQ(record("KVDITEM.005", 3, kItem).substr(0, 18), "CM M              ");
}

TEST_F(SalesItemPhaseTest, MoreThan999ItemsEndTheJob) {
  // All records carry the same PLU, so the limit is on records in the file, not on different
  // items.
  items(std::vector<std::string>(1000, item(5, "")));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 38), "PROG kv0dncr3  ERROR    9  LINE   5010");
  // The marker "Sales Items 005" holds no comma: no marker lines.
  EXPECT_EQ(fake.read_file("KVDELOG").size(), 74u);
}

}  // namespace
}  // namespace kv::convert::test
