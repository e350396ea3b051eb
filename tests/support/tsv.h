// Tab-separated tables for table-driven tests: the first line names the
// columns, every further line is one row. A field written in double quotes
// (texts whose spaces matter) is given without them, a doubled quote inside
// standing for one quote.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kv::test {

struct TsvRow {
  std::string file;  // for messages
  int line = 0;      // 1-based line in the file
  std::map<std::string, std::string> fields;

  // The field of a column; an unknown column is a fault of the test.
  const std::string& at(const std::string& column) const;
  bool has(const std::string& column) const { return !at(column).empty(); }
};

struct TsvTable {
  std::vector<std::string> columns;
  std::vector<TsvRow> rows;
};

// Throws std::runtime_error when the file cannot be read or a row has more
// fields than there are columns; missing trailing fields are empty.
TsvTable read_tsv(const std::string& path);

// A file of the reference vectors directory.
std::string vectors_path(const std::string& name);
// read_tsv(vectors_path(name)).rows, for INSTANTIATE_TEST_SUITE_P.
std::vector<TsvRow> vector_rows(const std::string& name);

// The field without its enclosing double quotes, when it is one quoted text;
// otherwise as it stands.
std::string unquote(const std::string& field);

// Shows a row in test messages as file:line and its fields.
void PrintTo(const TsvRow& row, std::ostream* os);

}  // namespace kv::test
