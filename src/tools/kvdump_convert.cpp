#include "tools/kvdump_convert.h"

#include <charconv>
#include <ostream>

#include "base/run_error.h"
#include "storefiles/mbf.h"
#include "storefiles/poll_setup.h"
#include "storefiles/table_index.h"
#include "storefiles/whole_file.h"
#include "tools/csv.h"

namespace kv::tools {
namespace {

constexpr std::size_t kDayRecordLength = 256;
constexpr int kPollEntries = 34;
constexpr int kSlots = 24;

const std::uint8_t* bytes(const std::string& record, std::size_t at) {
  return reinterpret_cast<const std::uint8_t*>(record.data() + at);
}

// Reads the whole records of an existing file (a dump must not create it).
bool records_of(platform::FileSystem& fs, const std::string& path, std::size_t length,
                std::vector<std::string>& records, std::ostream& err) {
  if (!fs.exists(path, platform::PathMode::Exact)) {
    err << "kvdump: " << path << ": no such file\n";
    return false;
  }
  const std::string content = fs.read_file(path, platform::PathMode::Exact).value_or(std::string());
  for (std::size_t at = 0; at + length <= content.size(); at += length) records.push_back(content.substr(at, length));
  return true;
}

}  // namespace

int dump_table_index(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  std::vector<std::string> records;
  if (!records_of(fs, path, storefiles::kIndexRecordLength, records, err)) return 1;
  out << "record,table,record_count,group1,group2,value5,record_length,byte_count\n";
  for (std::size_t r = 0; r < records.size(); ++r) {
    const storefiles::TableEntry e = storefiles::parse_index_record(records[r].data());
    out << r + 1 << ',' << csv_number(e.table) << ',' << csv_number(e.record_count) << ',' << csv_number(e.group1)
        << ',' << csv_number(e.group2) << ',' << csv_number(e.value5) << ',' << csv_number(e.record_length) << ','
        << csv_number(e.byte_count) << '\n';
  }
  return 0;
}

int dump_poll_setup(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  std::vector<std::string> records;
  if (!records_of(fs, path, storefiles::kSetupRecordLength, records, err)) return 1;
  out << "entry,table,number1,number2\n";
  if (records.size() >= 4) {
    const std::string& list = records[3];
    for (int i = 0; i < kPollEntries; ++i) {
      const std::size_t at = 10 * static_cast<std::size_t>(i);
      out << i + 1 << ',' << mbf::to_integer(bytes(list, at)) << ',' << csv_number(mbf::to_single(bytes(list, at + 2)))
          << ',' << csv_number(mbf::to_single(bytes(list, at + 6))) << '\n';
    }
  }
  if (records.size() >= 5) {
    const char selector = records[4][300];
    out << "transaction_selector," << (selector >= 0x20 && selector < 0x7F ? std::string(1, selector) : std::string())
        << '\n';
  }
  return 0;
}

int dump_day_of_week(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  std::vector<std::string> records;
  if (!records_of(fs, path, kDayRecordLength, records, err)) return 1;
  out << "weekday,slot,net,transactions\n";
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (int s = 0; s < kSlots; ++s) {
      const std::size_t at = 6 * static_cast<std::size_t>(s);
      out << r + 1 << ',' << s + 1 << ',' << csv_number(mbf::to_single(bytes(records[r], at))) << ','
          << mbf::to_integer(bytes(records[r], at + 4)) << '\n';
    }
  }
  return 0;
}

void add_convert_dumps(DumpRegistry& registry) {
  registry.add("KVDINDX", dump_table_index);
  registry.add("KVD055", dump_poll_setup);
  registry.add("kvdaystk", dump_day_of_week);
}

}  // namespace kv::tools
