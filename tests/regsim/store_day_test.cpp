// The store day description and the register tables it gives.
#include "regsim/store_day.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kv::regsim {
namespace {

std::string demo_text() {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/demo/store-day.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StoreDay, HeadersDescribeTheTables) {
  const RegisterTables tables = tables_from_store_day(demo_text());
  // The later at() calls throw on a table that is absent, so presence is checked first, and the
  // streamed number tells which one is lacking.
  for (int t : {5, 16, 17, 18, 24, 25, 29, 31, 33, 34, 60, 61, 62}) EXPECT_EQ(tables.count(t), 1u) << t;
  EXPECT_EQ(tables.at(5).record_count, 7);  // counters, NET SALES and five totals
  // The hex text holds two digits a byte, so 42 digits are one record of 21 bytes.
  EXPECT_EQ(tables.at(5).hex.size(), 7u * 42u);
  EXPECT_EQ(tables.at(25).record_length, 23);
  EXPECT_EQ(tables.at(16).record_count, 4);  // with the unused slot
  // A record here is 28 digits, so digit 56 opens the third one, the unused slot.
  EXPECT_EQ(tables.at(16).hex.substr(2 * 28, 4), "FFFF");
  EXPECT_EQ(tables.at(60).record_count, 4);
  EXPECT_EQ(tables.at(61).record_count, 1);  // slots; g records per used slot
  EXPECT_EQ(tables.at(61).group1, 3);
  EXPECT_EQ(tables.at(61).hex.size(), 3u * 26u);
  EXPECT_EQ(tables.at(62).group1, 3);
  EXPECT_EQ(tables.at(62).group2, 3);
  // Both group counts multiply: one used slot gives 3 * 3 = 9 records, where table 61 has 3.
  EXPECT_EQ(tables.at(62).hex.size(), 9u * 26u);
  EXPECT_EQ(tables.at(24).record_count, 24);
  EXPECT_EQ(tables.at(31).record_length, 51);
  // The byte count is 20 more than the data: table 5 has 294 digits, 147 bytes, and so 167.
  for (const auto& [n, t] : tables) EXPECT_EQ(t.byte_count(), static_cast<int>(t.hex.size() / 2) + 20);
}

TEST(StoreDay, DescriptionsItCannotUseNameTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"[totals]\ntotal = ELEVEN CHAR, 1, 1", "line 2"},
      {"total = X, 1, 1", "line 1"},
      {"[plu]\nsale = A, 1, 1", "line 2"},
      {"[modifiers]\ngroup 1 = A\ngroup 2 = B\n[plu]\nplu = 5, X, 1, groups 1 2", "line 5"},
      {"[plu]\nplu = 5, X, 1, 1, 1000.00", "PLU amount"},
      {"[hourly]\nhour = 24, 1, 1", "line 2"},
      {"[inventory]\nitem = X, units KG", "line 2"},
      {"[register]\ncolour = red", "line 2"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      tables_from_store_day(text);
      // FAIL returns from the test, so the cases after an accepted one are not tried.
      FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kv::regsim
