/*
 * Prints one table as CSV, passing the header names and each value's text through csv_cell.
 */
#include "tools/dump_csv.h"

#include <ostream>

#include "base/data_text.h"

namespace kv::tools {

void write_csv(const Table& table, Reading reading, std::ostream& out) {
  for (std::size_t c = 0; c < table.columns.size(); ++c) out << (c ? "," : "") << csv_cell(table.columns[c].name);
  out << '\n';
  for (const Row& row : table.rows) {
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (c) out << ',';
      // A row shorter than the header leaves empty cells but keeps its commas.
      if (c < row.size()) out << csv_cell(value_text(row[c], table.columns[c].form, reading).text);
    }
    out << '\n';
  }
}

}  // namespace kv::tools
