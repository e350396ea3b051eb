/*
 * Turns a tab-separated file into rows keyed by column name. read_tsv takes the first line as the
 * columns, cuts each later line with split_tabs and passes the fields through unquote before
 * storing them. A row keeps its path and line number, so that at can name the file when a column
 * is unknown and PrintTo can say which line a failing test came from.
 */
#include "support/tsv.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kv::test {

namespace {

// Gives one field more than there are tabs: "a\t\tb" becomes "a", "", "b", and an empty line
// becomes one empty field.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

const std::string& TsvRow::at(const std::string& column) const {
  const auto it = fields.find(column);
  if (it == fields.end()) throw std::out_of_range(file + ": no column " + column);
  return it->second;
}

std::string unquote(const std::string& field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
  std::string text;
  // Runs over the inner characters only; the enclosing quotes were checked above.
  for (std::size_t i = 1; i + 1 < field.size(); ++i) {
    if (field[i] == '"') {
      // Only a doubled quote may stand inside one quoted text.
      if (i + 2 < field.size() && field[i + 1] == '"') {
        text += '"';
        ++i;
        continue;
      }
      return field;  // several quoted pieces: not one quoted text
    }
    text += field[i];
  }
  return text;
}

TsvTable read_tsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  TsvTable table;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The stream is binary, so a CR before the line feed arrives here and would otherwise end up
    // in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      table.columns = split_tabs(line);
      continue;
    }
    // Skipped after counting, so the line numbers of later rows still match the file.
    if (line.empty()) continue;
    const auto fields = split_tabs(line);
    if (fields.size() > table.columns.size()) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": more fields than columns");
    }
    TsvRow row;
    row.file = path;
    row.line = number;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      row.fields[table.columns[i]] = i < fields.size() ? unquote(fields[i]) : std::string();
    }
    table.rows.push_back(std::move(row));
  }
  // Only a file without any line gets here with 0; one with just the column line gives a table
  // without rows.
  if (number == 0) throw std::runtime_error(path + " is empty");
  return table;
}

std::string vectors_path(const std::string& name) { return std::string(KV_VECTORS_DIR) + "/" + name; }

std::vector<TsvRow> vector_rows(const std::string& name) { return read_tsv(vectors_path(name)).rows; }

void PrintTo(const TsvRow& row, std::ostream* os) {
  const auto slash = row.file.find_last_of('/');
  *os << (slash == std::string::npos ? row.file : row.file.substr(slash + 1)) << ":" << row.line;
  for (const auto& [column, value] : row.fields) *os << " " << column << "=[" << value << "]";
}

}  // namespace kv::test
