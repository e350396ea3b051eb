// kvintdef: writes a store's internal total definitions KVDintrn from a
// readable text, so that a store's own totals can be defined without the
// menu's screens.
//
//   kvintdef --data-dir DIR --ext EXT [--force] DEFINITIONS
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
//
// Every formula is checked first, the totals of one store file together as
// the job compiles them: a formula that fails on every record (it would
// only ever count as 0) is refused with its line, the character where it
// fails and why, and nothing is written (exit 2). --force writes it anyway
// and only warns.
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
// `lines`, when given, gets each record's line in the text.
std::map<int, storefiles::InternalDefinition> parse_internal_definitions(const std::string& text,
                                                                         std::map<int, int>* lines = nullptr);

// One line for each formula of `totals` that fails on every record:
// "line L: total N: the value formula "F" fails at character P: REASON".
std::vector<std::string> formula_faults(const std::map<int, storefiles::InternalDefinition>& totals,
                                        const std::map<int, int>& lines);

int run_kvintdef(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kv::tools
