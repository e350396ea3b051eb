// kvdump's views of the financial posting files:
//
//   KVDFIN    table "days": one row per day record, the calendar entry
//             (date, period, week, day name, reached mark, day status,
//             period mark, field90) and then financial fields field1-field85
//             (to the cent);
//   KVDDFINA  table "definitions": one row per field definition;
//   KVDDFINB  table "instructions": one row per instruction;
//   KVDPOS    table "totals": one row per POS total (amount to the cent).
//
// The one-character marks are written as they are (a space stays a space).
#pragma once

#include "tools/kvdump.h"

namespace kv::tools {

// Registers the four views under their stems.
void add_finpost_dumps(DumpRegistry& registry);

}  // namespace kv::tools
