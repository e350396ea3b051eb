#include "tools/kvdump_door.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "base/run_error.h"
#include "door/save_file.h"
#include "tools/csv.h"

namespace kv::tools {

int dump_save_file(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  if (!fs.exists(path, platform::PathMode::Exact)) {
    err << "kvdump: " << path << ": no such file\n";
    return 1;
  }
  try {
    auto file = fs.open_records(path, door::kSaveRecordLength, platform::PathMode::Exact);
    out << "record,item,length,text\n";
    std::vector<char> record(door::kSaveRecordLength);
    // Records past the 511 the door writes hold no item of the block.
    const std::int64_t count = std::min<std::int64_t>(file->record_count(), door::kSaveRecords);
    for (std::int64_t n = 1; n <= count; ++n) {
      file->read(n, record.data());
      const auto length = static_cast<unsigned char>(record[0]);
      const std::size_t shown = std::min<std::size_t>(length, door::kSavedTextLength);
      out << n << ',' << door::saved_item_key(static_cast<int>(n)) << ',' << static_cast<int>(length) << ','
          << csv_text(std::string_view(record.data() + 1, shown)) << '\n';
    }
  } catch (const RunError& e) {
    err << "kvdump: " << path << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

void add_door_dumps(DumpRegistry& registry) { registry.add(door::kSaveFileName, dump_save_file); }

}  // namespace kv::tools
