// kvintdef: writes a store's internal total definitions KVDintrn from a
// readable text, so that a store's own totals can be defined without the
// menu's screens.
//
//   kvintdef --data-dir DIR --ext EXT DEFINITIONS
//
// DEFINITIONS holds one total a line; a line whose first word starts with
// "#" is a comment:
//
//   total N FILE "NAME" value="FORMULA" [when="FORMULA"] [select="TEXT"] [note="TEXT"]
//
// N is the definition record (1-100; the job uses 1-50), FILE one of
// inventory, payroll, items, hourly, off, or a one-character file code.
// NAME has at most 10 characters; the POS total is named [NAME]. The
// formulas (at most 50 bytes each) use the glyphs of the formula operators
// as they are typed here in UTF-8 (≡ Θ ∩ ╪ ≤ ≥) and are written in code
// page 437. `when` defaults to "1", which holds for every record. Records
// below the highest N that the text does not define are written switched
// off. The whole file is replaced.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "storefiles/internal_definition_file.h"

namespace kv::tools {

constexpr int kDefinitionRecords = 100;

// Record number -> definition. Throws std::invalid_argument naming the line
// for a malformed statement.
std::map<int, storefiles::InternalDefinition> parse_internal_definitions(const std::string& text);

int run_kvintdef(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kv::tools
