/*
 * Turns the door's save file into one table, a row for each record, numbered from 1 because the
 * item key is derived from that number.
 */
#include "tools/kvdump_door.h"

#include <algorithm>

#include "door/save_file.h"

namespace kv::tools {

Dump dump_save_file(platform::FileSystem& fs, const std::string& path) {
  Table t{"items", {{"record", Form::Whole}, {"item", Form::Text}, {"length", Form::Whole}, {"text", Form::Text}}, {}};
  std::int64_t n = 0;
  for (const std::string& record : read_records(fs, path, door::kSaveRecordLength)) {
    // Records past the 511 the door writes hold no item of the block.
    if (++n > door::kSaveRecords) break;
    const auto length = static_cast<unsigned char>(record[0]);
    // The length column keeps the raw byte while the text is capped: a byte of 60 shows as 60
    // beside at most kSavedTextLength characters.
    const std::size_t shown = std::min<std::size_t>(length, door::kSavedTextLength);
    t.rows.push_back({n, door::saved_item_key(static_cast<int>(n)), std::int64_t{length}, record.substr(1, shown)});
  }
  return Dump{{std::move(t)}};
}

void add_door_dumps(DumpRegistry& registry) { registry.add(door::kSaveFileName, dump_save_file); }

}  // namespace kv::tools
