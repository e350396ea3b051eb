// kvdump's CSV: a header line of the column names, then one line per row;
// texts quoted when they hold a comma, a quote or a line end; lines end in
// LF.
#pragma once

#include <iosfwd>

#include "tools/dump_table.h"

namespace kv::tools {

void write_csv(const Table& table, Reading reading, std::ostream& out);

}  // namespace kv::tools
