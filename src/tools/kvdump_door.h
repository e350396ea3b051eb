// kvdump's view of the DOS door's save file:
//
//   SAVECOM   table "items": one row per record, the block item it holds
//             (its block file key), the length byte and the text.
//
// The text is the record's first n characters, n from the length byte (at
// most 50); trailing blanks are dropped, so the length tells where a text
// ended in spaces.
#pragma once

#include "tools/kvdump.h"

namespace kv::tools {

Dump dump_save_file(platform::FileSystem& fs, const std::string& path);

void add_door_dumps(DumpRegistry& registry);

}  // namespace kv::tools
