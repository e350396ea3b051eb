// kvdump's numbers as a person reads them (and --exact as stored), texts in
// UTF-8, one shape per table, and the JSON beside the CSV.
#include <gtest/gtest.h>

#include <sstream>

#include "kvdump_fixture.h"
#include "storefiles/pos_file.h"
#include "storefiles/store_file.h"
#include "tools/kvdump_suite.h"

namespace kv::tools {
namespace {

// Uses the registry of the whole suite, since these tests are about how values are written and not
// about one view.
class KvdumpReading : public KvdumpFixture {
 protected:
  KvdumpReading() { registry = suite_dumps(); }
};

// By default amounts are rounded to the cent, with a half going away from zero: -0.125 becomes
// -0.13, and 0.00001 becomes 0. With --exact the amounts show every digit of the stored double.
// The count is a single and is shown as 0.1 both times, not as the longer number it has once
// widened.
TEST_F(KvdumpReading, MoneyToTheCentSinglesShortestAndExactAsStored) {
  {
    // The inner block ends the writing object before dump reads the file.
    storefiles::PosFile pos(fs, "/d/KVDPOS.005");
    pos.write(1, {"NET SALES", 143, 15.500009999999747});
    pos.write(2, {"TINY", 0.1f, static_cast<double>(1e-5f)});
    pos.write(3, {"REFUNDS", -2, -0.125});
  }
  ASSERT_EQ(dump({"/d/KVDPOS.005"}), 0) << err.str();
  EXPECT_EQ(out.str(), "record,name,count,amount\n1,NET SALES,143,15.5\n2,TINY,0.1,0\n3,REFUNDS,-2,-0.13\n");
  ASSERT_EQ(dump({"--exact", "/d/KVDPOS.005"}), 0) << err.str();
  EXPECT_EQ(out.str(),
            "record,name,count,amount\n1,NET SALES,143,15.500009999999747\n2,TINY,0.1,9.999999747378752e-06\n"
            "3,REFUNDS,-2,-0.125\n");
}

TEST_F(KvdumpReading, ItemNumbersToThreeDecimalsAndTextsInUtf8) {
  const storefiles::FieldLayout layout = storefiles::FieldLayout::load(3);
  {
    storefiles::StoreFile items(layout, fs.open_records("/d/KVDITEM.005", layout.record_length()));
    // PLU 130 with modifiers 1 and 1, 2: added up in singles as the
    // conversion does.
    for (int j2 : {1, 2}) {
      items.clear();
      // The bytes 82, AE and AF are é, « and » in code page 437. The literal is split after AE
      // because the F of FRIES is a hex digit and would otherwise be read as part of the escape.
      items.set_text(1,
                     "CAF\x82 \xAE"
                     "FRIES\xAF");
      // The additions must stay in float: their rounding leaves 130.10101 for the first item,
      // which --exact shows below, while the normal view rounds it to 130.101.
      items.set_single(2, (130.0f + 1.0f / 10.0f) + static_cast<float>(j2) / 1000.0f);
      items.set_single(4, 4.5f);
      items.write(j2);
    }
  }
  ASSERT_EQ(dump({"/d/KVDITEM.005"}), 0) << err.str();
  std::istringstream lines(out.str());
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(header.substr(0, 52), "record,item_name,item_number,item_code,sales_amount,");
  // rfind with position 0 matches only at the start, so this compares the beginning of the line.
  EXPECT_EQ(first.rfind("1,CAFé «FRIES»,130.101,0,4.5,", 0), 0u) << first;
  EXPECT_EQ(second.rfind("2,CAFé «FRIES»,130.102,0,4.5,", 0), 0u) << second;
  ASSERT_EQ(dump({"--exact", "/d/KVDITEM.005"}), 0);
  EXPECT_NE(out.str().find(",130.10101,"), std::string::npos) << out.str();
}

TEST_F(KvdumpReading, ATableOfAnotherShapeIsItsOwnTableAndJsonHasThemAll) {
  std::string setup(5 * 340, '\0');
  setup[3 * 340] = 25;  // entry 1: table 25 (a 16-bit integer, low byte first)
  setup[4 * 340 + 300] = '3';
  fs.set("/d/KVD055.005", setup);
  ASSERT_EQ(dump({"/d/KVD055.005"}), 0);
  std::istringstream csv(out.str());
  int lines = 0;
  // The settings table has one column, so a line of it mixed into this output would fail the comma
  // count.
  for (std::string line; std::getline(csv, line); ++lines) {
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 3) << "every line of the CSV has the table's four columns";
  }
  // The header and 34 entries.
  EXPECT_EQ(lines, 35);
  ASSERT_EQ(dump({"--table=settings", "/d/KVD055.005"}), 0);
  EXPECT_EQ(out.str(), "transaction_selector\n3\n");
  // An unknown table is a usage error, and the message lists the names that would do.
  EXPECT_EQ(dump({"--table", "bogus", "/d/KVD055.005"}), 2);
  EXPECT_NE(err.str().find("no table \"bogus\" (tables: poll_list, settings)"), std::string::npos) << err.str();

  // The option may also follow the file name. Unlike the CSV, the JSON carries both tables in one
  // output.
  ASSERT_EQ(dump({"/d/KVD055.005", "--json"}), 0);
  const std::string json = out.str();
  EXPECT_EQ(json.rfind("{\"file\":\"/d/KVD055.005\",\"kind\":\"KVD055\",\"tables\":{\"poll_list\":[{\"entry\":1,"
                       "\"table\":25,\"number1\":0,\"number2\":0},{\"entry\":2,",
                       0),
            0u)
      << json;
  // The selector is a text and so is quoted, while the numbers of the poll list are not.
  EXPECT_NE(json.find("],\"settings\":[{\"transaction_selector\":\"3\"}]}}\n"), std::string::npos) << json;
}

TEST_F(KvdumpReading, JsonTextsAreEscapedUtf8Strings) {
  {
    storefiles::PosFile pos(fs, "/d/KVDPOS.005");
    // Holds the two characters JSON must escape, the quote and the backslash, and byte 9C, which
    // is £ in code page 437 and must come out as UTF-8.
    pos.write(1, {"A \"B\" \\ \x9C", 1, 2.5});
  }
  ASSERT_EQ(dump({"--json", "/d/KVDPOS.005"}), 0);
  EXPECT_EQ(out.str(),
            "{\"file\":\"/d/KVDPOS.005\",\"kind\":\"KVDPOS\",\"tables\":{\"totals\":[{\"record\":1,"
            "\"name\":\"A \\\"B\\\" \\\\ £\",\"count\":1,\"amount\":2.5}]}}\n");
}

}  // namespace
}  // namespace kv::tools
