// What kvdump prints: a file as one or more tables, each of one shape (named
// columns, one row per record), and how each value reads.
//
// A view of a kind of file turns its bytes into a Dump; the writers
// (dump_csv.h, dump_json.h) print it. A view never prints.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace kv::tools {

// How a column's values read.
enum class Form {
  Text,        // code page 437 bytes; trailing blanks and NUL bytes dropped
  Mark,        // one code page 437 character as it stands (a space stays a space)
  Whole,       // a whole number
  Number,      // the shortest text that reads back as the stored value
  Money,       // to the cent
  ItemNumber,  // a PLU number with its modifier choice: three decimals
};

// A stored value: bytes of text, a whole number, or a single or double as
// the file holds it (the column's form says how it reads).
using Value = std::variant<std::monostate, std::string, std::int64_t, float, double>;

struct Column {
  std::string name;
  Form form;
};

using Row = std::vector<Value>;

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<Row> rows;
};

struct Dump {
  std::vector<Table> tables;
};

// A file that cannot be dumped: `status` is the exit status (1 a missing
// or unreadable file).
class DumpError : public std::runtime_error {
 public:
  DumpError(int status, const std::string& what) : std::runtime_error(what), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// How numbers are written: as a person reads them, or (--exact) every
// stored value in the shortest text that reads back as it, whatever the
// column's form.
enum class Reading { Person, Exact };

// The value as text (UTF-8 for texts, unquoted); nullopt-like empty text
// for a missing value. `is_number` tells a writer that may quote texts.
struct ValueText {
  std::string text;
  bool is_number = false;
};
ValueText value_text(const Value& value, Form form, Reading reading);

}  // namespace kv::tools
