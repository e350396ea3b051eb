/*
 * Turns definition records into table entries, ready for the calculation to collect by state.
 */
#include "internal/totals_table.h"

#include <algorithm>

namespace kv::internal {

InternalTotal make_total(const storefiles::InternalDefinition& d) {
  InternalTotal t;
  t.name = "[" + d.name + "]";
  // NONE anywhere in the selection switches the total off, in capitals only.
  const bool off = d.selection.find("NONE") != std::string::npos;
  t.state = off ? "0" : std::string(1, d.file_code);
  t.value_formula = d.value_formula;
  t.condition_formula = d.condition_formula;
  return t;
}

TotalsTable read_totals_table(storefiles::InternalDefinitionFile& file) {
  TotalsTable table;
  // The cap keeps writes inside the array; entries past the last record stay empty.
  const std::int64_t records = std::min<std::int64_t>(file.record_count(), kTableCapacity);
  for (std::int64_t r = 1; r <= records; ++r) table[static_cast<std::size_t>(r - 1)] = make_total(file.read(r));
  return table;
}

}  // namespace kv::internal
