#include "tools/dump_csv.h"

#include <ostream>

namespace kv::tools {
namespace {

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

void write_csv(const Table& table, Reading reading, std::ostream& out) {
  for (std::size_t c = 0; c < table.columns.size(); ++c) out << (c ? "," : "") << csv_field(table.columns[c].name);
  out << '\n';
  for (const Row& row : table.rows) {
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (c) out << ',';
      if (c < row.size()) out << csv_field(value_text(row[c], table.columns[c].form, reading).text);
    }
    out << '\n';
  }
}

}  // namespace kv::tools
