// kvdump: prints a store file as CSV (or JSON) so its records can be read
// and compared outside the suite.
//
//   kvdump [--json] [--exact] [--table NAME] [--VIEW] FILE
//
// The kind of file is told by the stem of its name (the last path component
// up to its first "."), without regard to letter case and whatever the
// extension. Each kind has a view that reads the file into tables of named
// columns (dump_table.h); CSV prints one table (the first, or --table
// NAME), JSON all of them.
//
// Adding a kind of file is one registration, usually a view of its codec:
//
//   registry.add("KVDPOS", codec_view<storefiles::PosCodec>(
//                              "totals", {{"name", Form::Text}, {"count", Form::Number}, {"amount", Form::Money}},
//                              [](const storefiles::PosTotal& t) -> Row { return {t.name, t.count, t.amount}; }));
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"
#include "storefiles/layout.h"
#include "tools/dump_table.h"

namespace kv::tools {

// Reads the file at `path` into its tables; a file that cannot be read is a
// DumpError.
using DumpFunction = std::function<Dump(platform::FileSystem& fs, const std::string& path)>;

class DumpRegistry {
 public:
  // `stem` is matched without regard to letter case; a stem added again
  // replaces the earlier view.
  void add(std::string_view stem, DumpFunction dump);
  // nullptr when no view is registered for the stem.
  const DumpFunction* find(std::string_view stem) const;
  // The registered stems in upper case, in alphabetical order.
  std::vector<std::string> stems() const;

  // A view chosen by an option ("kvdump --calendar FILE") instead of the
  // file's stem; `help` is its line in kvdump --help.
  void add_view(std::string_view option, DumpFunction dump, std::string help);
  struct View {
    std::string option;  // "--calendar"
    DumpFunction dump;
    std::string help;
  };
  const std::vector<View>& views() const { return views_; }

 private:
  std::map<std::string, DumpFunction> dumps_;
  std::vector<View> views_;
};

// The whole records of an existing file (a trailing partial record is not
// one); a missing file is DumpError 1 and is not created.
std::vector<std::string> read_records(platform::FileSystem& fs, const std::string& path, std::size_t record_length);

// The usual view: one table named `table` with a "record" column (the
// record number) and then `columns`, one row per whole record, made by
// `row` from the record's bytes.
DumpFunction record_view(std::string table, std::size_t record_length, std::vector<Column> columns,
                         std::function<Row(const char* record)> row);

// The same for a store file codec (Codec::kLength, Codec::decode, as
// storefiles::RecordFile takes them): `row` gets the decoded record.
template <class Codec>
DumpFunction codec_view(std::string table, std::vector<Column> columns, Row (*row)(const typename Codec::Value&)) {
  return record_view(std::move(table), Codec::kLength, std::move(columns),
                     [row](const char* record) { return row(Codec::decode(record)); });
}

// A layout-table file through its table: one column per field, named and
// read as the layout says (storefiles/layout.cpp).
DumpFunction layout_view(const storefiles::LayoutTable& layout);

// The four layout-table files.
DumpRegistry standard_dumps();

// The last path component up to its first ".".
std::string file_stem(std::string_view path);

struct DumpRequest {
  const DumpFunction* view = nullptr;  // a view chosen by its option; else the stem's
  bool json = false;
  Reading reading = Reading::Person;
  std::string table;  // CSV: the table to print; empty for the first
};

// Prints the file at `path` (taken exactly as given) through the view the
// request names, else the view of its stem. Status 2 for an unknown kind of file or table, 1 for a file that
// cannot be read.
int dump_file(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err,
              const DumpRegistry& registry = standard_dumps(), const DumpRequest& request = {});

// The program with its arguments (without the program name).
int run_kvdump(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const DumpRegistry& registry = standard_dumps());

}  // namespace kv::tools
