/*
 * Reads the simulated register's tables from disk and refuses malformed text by throwing.
 * load_register_tables chooses the reader by whether the path is a directory. In a directory, the
 * file name supplies the table number and parse_register_table turns the text into a table,
 * keeping its content as upper-case hex digits in whole bytes.
 */
#include "regsim/register_table_files.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace kv::regsim {
namespace {

std::string read_text(const std::filesystem::path& path) {
  // Binary mode passes the bytes on unchanged; the CR of a CR LF line end is removed later by
  // trimmed.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t lead = 0;
  while (lead < text.size() && std::isspace(static_cast<unsigned char>(text[lead]))) ++lead;
  return text.substr(lead);
}

int whole_number(const std::string& text, const std::string& where) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing the end refuses trailing characters, as in "12x", and the error code covers empty
  // text and values too large for an int. Negative numbers are accepted.
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument(where + ": \"" + text + "\" is not a whole number");
  }
  return value;
}

}  // namespace

RegisterTable parse_register_table(int number, const std::string& text) {
  RegisterTable table;
  table.number = number;
  std::istringstream lines(text);
  std::string line;
  int line_number = 0;
  while (std::getline(lines, line)) {
    ++line_number;
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "table " + std::to_string(number) + " line " + std::to_string(line_number);
    const auto equals = line.find('=');
    if (equals == std::string::npos) throw std::invalid_argument(where + ": expected key=value");
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = trimmed(line.substr(equals + 1));
    if (key == "hex") {
      // Digits are appended, so hex lines join in file order, while a repeated numeric key
      // replaces the earlier value. Blanks between digits are refused.
      for (char c : value) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument(where + ": not hex digits");
        table.hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    } else if (key == "records") {
      table.record_count = whole_number(value, where);
    } else if (key == "group1") {
      table.group1 = whole_number(value, where);
    } else if (key == "group2") {
      table.group2 = whole_number(value, where);
    } else if (key == "value5") {
      table.header_value5 = whole_number(value, where);
    } else if (key == "record_length") {
      table.record_length = whole_number(value, where);
    } else {
      throw std::invalid_argument(where + ": unknown key \"" + key + "\"");
    }
  }
  // Tested once after the last line, because a byte's two digits may be split over two hex lines.
  // An odd count would upset byte_count, which halves the size.
  if (table.hex.size() % 2 != 0)
    throw std::invalid_argument("table " + std::to_string(number) + ": odd number of hex digits");
  return table;
}

RegisterTables tables_from_directory(const std::string& directory) {
  // The zeros before the group are dropped, but the group keeps at least one digit: "table016.txt"
  // gives 16 and "table000.txt" gives 0.
  static const std::regex kName("table0*([0-9]+)\\.txt", std::regex::icase);
  RegisterTables tables;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::smatch match;
    const std::string name = entry.path().filename().string();
    // Other names and anything but regular files are passed over without an error.
    if (!entry.is_regular_file() || !std::regex_match(name, match, kName)) continue;
    const int number = whole_number(match[1], name);
    tables[number] = parse_register_table(number, read_text(entry.path()));
  }
  return tables;
}

RegisterTables load_register_tables(const std::string& path) {
  // No path means an empty set of tables, not an error.
  if (path.empty()) return {};
  if (std::filesystem::is_directory(path)) return tables_from_directory(path);
  return tables_from_store_day(read_text(path));
}

}  // namespace kv::regsim
