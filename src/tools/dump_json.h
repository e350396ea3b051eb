// kvdump's JSON: one object for the file,
//
//   {"file": PATH, "kind": STEM, "tables": {NAME: [{COLUMN: VALUE, ...}, ...], ...}}
//
// numbers as JSON numbers (read as in the CSV), texts as UTF-8 strings, an
// empty value as null; one line, ending in LF.
#pragma once

#include <iosfwd>
#include <string>

#include "tools/dump_table.h"

namespace kv::tools {

void write_json(const std::string& path, const std::string& kind, const Dump& dump, Reading reading, std::ostream& out);

}  // namespace kv::tools
