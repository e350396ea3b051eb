/*
 * Prints a store file by running a view, a function that reads the file into named tables, and
 * handing the result to the CSV or JSON writer. run_kvdump turns the arguments into a DumpRequest;
 * dump_file takes the request's view or looks one up by the file's stem, runs it and turns its
 * exceptions into a message and a status. Views of fixed-length records are built on record_view,
 * which numbers the rows, and layout_view derives its columns from a layout table. The request and
 * the option list point into the registry, so it must stay alive and unchanged during a run.
 */
#include "tools/kvdump.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <ostream>

#include "frame/command_line.h"
#include "storefiles/mbf.h"
#include "tools/dump_csv.h"
#include "tools/dump_json.h"

namespace kv::tools {
namespace {

constexpr platform::OptionSpec kOptions[] = {
    {"json", 0, nullptr, "print every table of the file as one JSON object"},
    {"exact", 0, nullptr, "numbers as stored (the shortest text that reads back as the stored value)"},
    {"table", 't', "NAME", "CSV: print this table of the file (default: its first)"},
};

// The lambda takes unsigned char because std::toupper is undefined for negative values, which
// bytes from 0x80 up would be where char is signed.
std::string upper(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// There is no bounds check: the record must hold the full width of the number that starts at `at`.
const std::uint8_t* bytes_at(const char* record, std::size_t at) {
  return reinterpret_cast<const std::uint8_t*>(record + at);
}

// The type decides first, and the sense matters only for the types that break out of the switch.
// An Integer field with the sense Money is therefore still shown as Whole. With no default case,
// compilers can warn when a new type is not handled here.
Form form_of(storefiles::FieldType type, storefiles::FieldSense sense) {
  using storefiles::FieldType;
  switch (type) {
    case FieldType::Text:
    case FieldType::NumberText:
      return Form::Text;
    case FieldType::Integer:
      return Form::Whole;
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::None:
      break;
  }
  if (sense == storefiles::FieldSense::Money) return Form::Money;
  if (sense == storefiles::FieldSense::ItemNumber) return Form::ItemNumber;
  return Form::Number;
}

std::string kinds_text(const DumpRegistry& registry) {
  std::string text;
  for (const std::string& stem : registry.stems()) text += " " + stem;
  return text;
}

}  // namespace

void DumpRegistry::add(std::string_view stem, DumpFunction dump) { dumps_[upper(stem)] = std::move(dump); }

// The pointer leads into the map. It stays good while other stems are added, since std::map does
// not move its entries, but adding the same stem again changes the function behind it.
const DumpFunction* DumpRegistry::find(std::string_view stem) const {
  const auto it = dumps_.find(upper(stem));
  return it == dumps_.end() ? nullptr : &it->second;
}

std::vector<std::string> DumpRegistry::stems() const {
  std::vector<std::string> result;
  for (const auto& [stem, dump] : dumps_) result.push_back(stem);
  return result;
}

std::vector<std::string> read_records(platform::FileSystem& fs, const std::string& path, std::size_t record_length) {
  if (!fs.exists(path, platform::PathMode::Exact)) throw DumpError(1, "no such file");
  const auto content = fs.read_file(path, platform::PathMode::Exact);
  if (!content) throw DumpError(1, "cannot be read");
  std::vector<std::string> records;
  // Only whole records pass the test: 450 bytes at a length of 200 give records at 0 and 200, and
  // the last 50 bytes are dropped. record_length must be above zero, or the loop would never end.
  for (std::size_t at = 0; at + record_length <= content->size(); at += record_length)
    records.push_back(content->substr(at, record_length));
  return records;
}

DumpFunction record_view(std::string table, std::size_t record_length, std::vector<Column> columns,
                         std::function<Row(const char* record)> row) {
  // The number column goes in front before the columns are captured, so the caller's first column
  // becomes the second of the table.
  columns.insert(columns.begin(), Column{"record", Form::Whole});
  // Everything is captured by value, so the view works after this call has returned. Each run
  // copies the table name and columns into a new Table, which lets one view be run many times.
  return [table = std::move(table), record_length, columns = std::move(columns), row = std::move(row)](
             platform::FileSystem& fs, const std::string& path) {
    Table t{table, columns, {}};
    std::int64_t number = 0;
    for (const std::string& record : read_records(fs, path, record_length)) {
      // `row` has to return one value per caller column, in column order; nothing here pads or
      // checks the count. Its pointer is good only during this pass of the loop, so the row must
      // copy the bytes it keeps.
      Row fields = row(record.data());
      Row& r = t.rows.emplace_back();
      r.reserve(fields.size() + 1);
      // Naming the type makes the number the 64-bit integer alternative of the value. The count is
      // raised before use, so the first record is 1.
      r.emplace_back(std::in_place_type<std::int64_t>, ++number);
      for (Value& v : fields) r.push_back(std::move(v));
    }
    return Dump{{std::move(t)}};
  };
}

// Fields count from 1. The loop over the columns here and the loop over the values in the lambda
// run through the same fields in the same order, which keeps each value under its heading.
DumpFunction layout_view(const storefiles::LayoutTable& table) {
  const storefiles::FieldLayout layout(table);
  std::vector<Column> columns;
  for (int f = 1; f <= layout.field_count(); ++f)
    columns.push_back({storefiles::field_name(table, f), form_of(layout.type(f), storefiles::field_sense(table, f))});
  return record_view("records", layout.record_length(), std::move(columns), [layout](const char* record) {
    using storefiles::FieldType;
    Row row;
    for (int f = 1; f <= layout.field_count(); ++f) {
      const storefiles::FieldSlice slice = layout.slice(f);
      switch (layout.type(f)) {
        case FieldType::Text:
        case FieldType::NumberText:
          // The length is given, so the text takes the full width of the field, with any padding
          // or zero bytes in it.
          row.emplace_back(std::string(record + slice.offset, slice.length));
          break;
        case FieldType::Integer:
          row.emplace_back(static_cast<std::int64_t>(mbf::to_integer(bytes_at(record, slice.offset))));
          break;
        case FieldType::Single:
          row.emplace_back(mbf::to_single(bytes_at(record, slice.offset)));
          break;
        case FieldType::Double:
          row.emplace_back(mbf::to_double(bytes_at(record, slice.offset)));
          break;
        case FieldType::None:
          // A field without a type still adds an empty value; skipping it would shift all later
          // values one column to the left.
          row.emplace_back();
          break;
      }
    }
    return row;
  });
}

// An option added again is replaced in its old place, so the help order stays and no option is
// listed twice. Adding a new one can move the vector's elements, which makes earlier pointers to a
// view's function invalid.
void DumpRegistry::add_view(std::string_view option, DumpFunction dump, std::string help) {
  for (View& v : views_) {
    if (v.option == option) {
      v = {std::string(option), std::move(dump), std::move(help)};
      return;
    }
  }
  views_.push_back({std::string(option), std::move(dump), std::move(help)});
}

DumpRegistry standard_dumps() {
  DumpRegistry registry;
  for (int k = 1; k <= storefiles::kLayoutFileCount; ++k) {
    const storefiles::LayoutTable& table = storefiles::layout_table(k);
    registry.add(table.stem, layout_view(table));
  }
  return registry;
}

// "/data/KVDFIN.005" gives "KVDFIN", and a name without a dot is returned whole, because substr
// cuts the npos length at the end. A name that starts with a dot has an empty stem.
std::string file_stem(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(name.substr(0, name.find('.')));
}

int dump_file(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err,
              const DumpRegistry& registry, const DumpRequest& request) {
  const std::string stem = file_stem(path);
  // A view chosen by option wins over the stem, so the file may then have any name.
  const DumpFunction* view = request.view ? request.view : registry.find(stem);
  if (view == nullptr) {
    err << "kvdump: " << path << ": unknown kind of file \"" << stem << "\" (kinds:" << kinds_text(registry) << ")\n";
    return 2;
  }
  Dump dump;
  try {
    // The view finishes before anything goes to `out`, so a file that fails to read prints no
    // partial table.
    dump = (*view)(fs, path);
  } catch (const DumpError& e) {
    err << "kvdump: " << path << ": " << e.what() << "\n";
    return e.status();
  } catch (const std::exception& e) {
    err << "kvdump: " << path << ": " << e.what() << "\n";
    return 1;
  }
  std::string names;
  if (request.json) {
    if (!request.table.empty()) {
      // JSON prints all tables unless one is named; then the others are removed first, and an
      // empty rest means the name was unknown.
      std::erase_if(dump.tables, [&](const Table& t) { return t.name != request.table; });
      if (dump.tables.empty()) {
        err << "kvdump: " << path << ": no table \"" << request.table << "\"\n";
        return 2;
      }
    }
    write_json(path, upper(stem), dump, request.reading, out);
    return 0;
  }
  for (const Table& table : dump.tables) {
    names += (names.empty() ? "" : ", ") + table.name;
    // Without a name, comparing addresses picks the first table, which works because the loop goes
    // by reference. The names gathered on the way are complete only when no table matched, which
    // is when the message below needs them.
    if (request.table.empty() ? &table == &dump.tables.front() : table.name == request.table) {
      write_csv(table, request.reading, out);
      return 0;
    }
  }
  err << "kvdump: " << path << ": no table \"" << request.table << "\" (tables: " << names << ")\n";
  return 2;
}

int run_kvdump(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const DumpRegistry& registry) {
  std::string usage = "FILE [--json] [--exact] [--table NAME]";
  std::vector<platform::OptionSpec> options(std::begin(kOptions), std::end(kOptions));
  for (const DumpRegistry::View& v : registry.views()) {
    usage += "\n       kvdump " + v.option + " FILE";
    // The + 2 skips the leading "--", so a view's option must be registered with it. The specs
    // keep bare pointers into the registry's strings, which is why the loop takes each view by
    // reference and not as a copy.
    options.push_back({v.option.c_str() + 2, 0, nullptr, v.help.c_str()});
  }
  const std::string description =
      "Prints a store file as CSV: a header line of the column names, then one line per record.\n"
      "Numbers read as a person reads them: money to the cent, PLU numbers to three decimals,\n"
      "other numbers in the shortest form that reads back as the stored value; texts in UTF-8.\n"
      "A file of several tables (KVD055: poll_list, settings) prints its first; --table picks\n"
      "another, --json prints them all. The kind of file is told by the name's stem, whatever\n"
      "the extension and letter case:" +
      kinds_text(registry) + "\n";
  // The texts point into `usage` and `description`, so both strings must be complete here and stay
  // unchanged for the usage errors further down.
  const platform::ProgramTexts texts{"kvdump", usage.c_str(), description.c_str()};
  const platform::CommandLine line = platform::read_command_line(args, texts, options, out, err);
  if (line.exit_status) return *line.exit_status;
  if (line.operands.size() != 1 || line.operands[0].empty()) {
    return platform::usage_error(texts, line.operands.empty() ? "no file named" : "one file, please", err);
  }
  DumpRequest request;
  for (const DumpRegistry::View& v : registry.views()) {
    if (!line.has(v.option.substr(2))) continue;
    if (request.view) return platform::usage_error(texts, "one view, please", err);
    request.view = &v.dump;
  }
  request.json = line.has("json");
  request.reading = line.has("exact") ? Reading::Exact : Reading::Person;
  request.table = line.value("table");
  return dump_file(fs, line.operands[0], out, err, registry, request);
}

}  // namespace kv::tools
