// kvdump's view of the internal total definitions KVDintrn: one line per
// definition record with its file code, name, selection text, note, value
// and condition formulas and spare text. Texts are shown in UTF-8 (the
// formula operators as their glyphs, as kvintdef reads them), lose their
// trailing blanks and are quoted when CSV needs it.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/files.h"
#include "tools/kvdump.h"

namespace kv::tools {

int dump_internal_definitions(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);

void add_internal_dumps(DumpRegistry& registry);

}  // namespace kv::tools
