// The files a store's register tables are kept in between the poll and the
// conversion: data directory + stem + "." + store extension, the stem "DAT"
// and the table's three digits ("DAT005"), but for the job code table,
// whose file is "DATP034". The poller writes them under these names and the
// conversion reads them so.
#pragma once

#include <string>

namespace kv::storefiles {

inline constexpr int kJobCodeTable = 34;

// The last three digits of the table number, as its file and the poll's
// log name it: 5 -> "005".
std::string table_digits(int table);
// "DAT005"; "DATP034" for the job code table.
std::string register_table_stem(int table);
std::string register_table_path(const std::string& data_dir, int table, const std::string& store_ext);

}  // namespace kv::storefiles
