// kvdump's view of the internal total definitions KVDintrn: table
// "definitions", one row per definition record with its file code, name,
// selection text, note, value and condition formulas and spare text. Texts
// are shown in UTF-8 (the formula operators as their glyphs, as kvintdef
// reads them) and lose their trailing blanks.
#pragma once

#include "tools/kvdump.h"

namespace kv::tools {

void add_internal_dumps(DumpRegistry& registry);

}  // namespace kv::tools
