/*
 * Streams a dump as one JSON object, walking tables, rows and columns in turn and writing a comma
 * before each item but the first.
 */
#include "tools/dump_json.h"

#include <ostream>

#include "base/data_text.h"

namespace kv::tools {
namespace {

std::string json_value(const Value& value, Form form, Reading reading) {
  if (std::holds_alternative<std::monostate>(value)) return "null";
  const ValueText v = value_text(value, form, reading);
  if (v.is_number) return v.text;
  // value_text marks infinities and NaN as non-numbers although the value holds no string; JSON
  // has no number for them.
  if (!std::holds_alternative<std::string>(value)) return "null";  // inf, nan
  return json_string(v.text);
}

}  // namespace

void write_json(const std::string& path, const std::string& kind, const Dump& dump, Reading reading,
                std::ostream& out) {
  out << "{\"file\":" << json_string(path) << ",\"kind\":" << json_string(kind) << ",\"tables\":{";
  for (std::size_t t = 0; t < dump.tables.size(); ++t) {
    const Table& table = dump.tables[t];
    out << (t ? "," : "") << json_string(table.name) << ":[";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      out << (r ? "," : "") << '{';
      for (std::size_t c = 0; c < table.columns.size(); ++c) {
        // A row shorter than the column list gets an empty Value here, so its object still names
        // all columns, the rest as null.
        const Value value = c < table.rows[r].size() ? table.rows[r][c] : Value{};
        out << (c ? "," : "") << json_string(table.columns[c].name) << ':'
            << json_value(value, table.columns[c].form, reading);
      }
      out << '}';
    }
    out << ']';
  }
  out << "}}\n";
}

}  // namespace kv::tools
