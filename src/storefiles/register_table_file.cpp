/*
 * Builds the path of a register table's file from a prefix, three digits and the store extension.
 */
#include "storefiles/register_table_file.h"

#include "base/number_style.h"
#include "storefiles/store_path.h"

namespace kv::storefiles {

std::string table_digits(int table) {
  // Adding 1000 keeps leading zeros: table 7 becomes 1007, whose last three characters are "007".
  std::string text = str_single(static_cast<float>(table + 1000));
  return text.size() <= 3 ? text : text.substr(text.size() - 3);
}

std::string register_table_stem(int table) { return (table == kJobCodeTable ? "DATP" : "DAT") + table_digits(table); }

std::string register_table_path(const std::string& data_dir, int table, const std::string& store_ext) {
  return store_file_path(data_dir, register_table_stem(table), store_ext);
}

}  // namespace kv::storefiles
