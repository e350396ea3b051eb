/*
 * Turns three fixed-length record files into tables for kvdump. Each dump function reads the file
 * in records of its own length, decodes fields by byte offset and returns a Dump, so calls do not
 * depend on one another. add_convert_dumps ties each function to the stem of the file it decodes.
 */
#include "tools/kvdump_convert.h"

#include "storefiles/mbf.h"
#include "storefiles/poll_setup.h"
#include "storefiles/table_index.h"

namespace kv::tools {
namespace {

constexpr std::size_t kDayRecordLength = 256;
constexpr int kPollEntries = 34;
constexpr int kSlots = 24;

// The pointer leads into the record itself: it is good only while that string lives, and the bytes
// decoded from it must lie inside the record.
const std::uint8_t* bytes(const std::string& record, std::size_t at) {
  return reinterpret_cast<const std::uint8_t*>(record.data() + at);
}

}  // namespace

Dump dump_table_index(platform::FileSystem& fs, const std::string& path) {
  // Built on the first call and reused. The lambda's values must keep the order of the column
  // list, since a row carries no names.
  static const DumpFunction view =
      record_view("index", storefiles::kIndexRecordLength,
                  {{"table", Form::Number},
                   {"record_count", Form::Number},
                   {"group1", Form::Number},
                   {"group2", Form::Number},
                   {"value5", Form::Number},
                   {"record_length", Form::Number},
                   {"byte_count", Form::Number}},
                  [](const char* record) -> Row {
                    const auto e = storefiles::parse_index_record(record);
                    return {e.table, e.record_count, e.group1, e.group2, e.value5, e.record_length, e.byte_count};
                  });
  return view(fs, path);
}

Dump dump_poll_setup(platform::FileSystem& fs, const std::string& path) {
  const auto records = read_records(fs, path, storefiles::kSetupRecordLength);
  Table list{"poll_list",
             {{"entry", Form::Whole}, {"table", Form::Whole}, {"number1", Form::Number}, {"number2", Form::Number}},
             {}};
  // A file of fewer than four records gives an empty poll_list, not an error.
  if (records.size() >= 4) {
    for (int i = 0; i < kPollEntries; ++i) {
      // Ten bytes an entry: an integer, then singles at 2 and 6. For i = 2 the entry starts at 20,
      // its numbers at 22 and 26, and the row shows entry 3.
      const std::size_t at = 10 * static_cast<std::size_t>(i);
      list.rows.push_back({std::int64_t{i + 1}, std::int64_t{mbf::to_integer(bytes(records[3], at))},
                           mbf::to_single(bytes(records[3], at + 2)), mbf::to_single(bytes(records[3], at + 6))});
    }
  }
  Table settings{"settings", {{"transaction_selector", Form::Mark}}, {}};
  if (records.size() >= 5) settings.rows.push_back({records[4].substr(300, 1)});
  return Dump{{std::move(list), std::move(settings)}};
}

Dump dump_day_of_week(platform::FileSystem& fs, const std::string& path) {
  Table t{"averages",
          {{"weekday", Form::Whole}, {"slot", Form::Whole}, {"net", Form::Money}, {"transactions", Form::Whole}},
          {}};
  std::int64_t weekday = 0;
  for (const std::string& record : read_records(fs, path, kDayRecordLength)) {
    ++weekday;
    for (int s = 0; s < kSlots; ++s) {
      // Six bytes a slot, a single and then an integer at 4, so the 24 slots fill the first 144 of
      // the 256 bytes.
      const std::size_t at = 6 * static_cast<std::size_t>(s);
      t.rows.push_back({weekday, std::int64_t{s + 1}, mbf::to_single(bytes(record, at)),
                        std::int64_t{mbf::to_integer(bytes(record, at + 4))}});
    }
  }
  return Dump{{std::move(t)}};
}

void add_convert_dumps(DumpRegistry& registry) {
  registry.add("KVDINDX", dump_table_index);
  registry.add("KVD055", dump_poll_setup);
  registry.add("kvdaystk", dump_day_of_week);
}

}  // namespace kv::tools
