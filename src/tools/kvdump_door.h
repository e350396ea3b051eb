// kvdump's view of the DOS door's save file:
//
//   SAVECOM   one line per record: the block item it holds (its block file
//             key), the length byte and the text.
//
// The text is the record's first n characters, n from the length byte (at
// most 50), quoted when CSV needs it; trailing blanks are dropped, so the
// length tells where a text ended in spaces.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/files.h"
#include "tools/kvdump.h"

namespace kv::tools {

int dump_save_file(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);

void add_door_dumps(DumpRegistry& registry);

}  // namespace kv::tools
