// kvdump's views of the financial posting files:
//
//   KVDFIN    one line per day record: the calendar entry (date, period,
//             week, day name, reached mark, day status, period mark, field
//             90) and then financial fields 1-85;
//   KVDDFINA  one line per field definition;
//   KVDDFINB  one line per instruction;
//   KVDPOS    one line per POS total.
//
// Texts lose their trailing blanks and are quoted when CSV needs it; the
// one-character marks are written as they are (a space stays a space).
#pragma once

#include <iosfwd>
#include <string>

#include "platform/files.h"
#include "tools/kvdump.h"

namespace kv::tools {

int dump_financial_totals(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);
int dump_field_definitions(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);
int dump_field_instructions(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);
int dump_pos_totals(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);

// Registers the four views under their stems.
void add_finpost_dumps(DumpRegistry& registry);

}  // namespace kv::tools
