// The demo store day (demo/store-day.txt) as a poll leaves it: the register
// tables, their table index and the store's other files.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "regsim/register_tables.h"
#include "regsim/store_day.h"
#include "storefiles/table_index.h"
#include "support/fake_env.h"

namespace kv::testing {

inline std::string demo_store_day_text() {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/demo/store-day.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The table index a poll that fetched `tables` leaves: an entry for each
// table 0 to 80, only the number for one the register did not give.
inline std::string table_index_of(const regsim::RegisterTables& tables) {
  std::string index;
  for (int t = 0; t <= 80; ++t) {
    storefiles::TableEntry e;
    e.table = static_cast<float>(t);
    if (auto it = tables.find(t); it != tables.end()) {
      const auto& r = it->second;
      e = {static_cast<float>(t),
           static_cast<float>(r.record_count),
           static_cast<float>(r.group1),
           static_cast<float>(r.group2),
           static_cast<float>(r.header_value5),
           static_cast<float>(r.record_length),
           static_cast<float>(r.byte_count())};
    }
    index += storefiles::format_index_record(e);
  }
  return index;
}

// Store 5's files in `fake`'s directory after a poll of the demo day: the
// table files (table 34 as DATP034), their index, the sales items and the
// inventory count.
inline void lay_out_polled_demo_store(FakeEnv& fake) {
  const std::string text = demo_store_day_text();
  const auto tables = regsim::tables_from_store_day(text);
  for (const auto& [t, r] : tables) {
    char name[16];
    std::snprintf(name, sizeof name, t == 34 ? "DATP%03d.005" : "DAT%03d.005", t);
    fake.write_file(name, r.hex);
  }
  fake.write_file("KVDINDX.005", table_index_of(tables));
  fake.write_file("KVDITEM.005", regsim::sales_item_file_from_store_day(text));
  fake.write_file("NCRINVT.005", "1\r\n");
}

}  // namespace kv::testing
