// The transfer of the business day's POS totals into its financial totals
// record: one screen line per financial field, the fields replaced under the
// transfer rules, and cash over/short (field 85) rewritten on every run.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/console/screen.h"
#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"

namespace kv::finpost {

// The job state block values that decide whether an applied instruction
// replaces its field.
struct TransferRules {
  float queue_mode = 0;      // 99 or more: a queued run replaces every fed field
  float recalc_request = 0;  // 1: replace every fed field
};

// An applied instruction replaces its field when the run is queued, a
// recalculation was asked for, or its POS total is an internal total
// (bracketed name).
bool replaces_field(const TransferRules& rules, const storefiles::PosTotal& total);

// The last financial field taken from instructions: one below the number
// of definition records, never beyond 84, so that fields 85 and up (cash
// over/short and the calendar entry) are never posted from instructions.
int last_transferred_field(std::int64_t definition_records);

struct PostingFiles {
  storefiles::DefinitionFile& definitions;
  storefiles::InstructionFile& instructions;
  storefiles::PosFile& pos;
  storefiles::FinFile& fin;
};

// Reads the posting record, forms every field, writes the record back and
// returns it as written. `lookup` is the instruction lookup table.
storefiles::FinRecord transfer_pos_totals(PostingFiles& files, const std::vector<std::int16_t>& lookup,
                                          std::int64_t posting_record, const TransferRules& rules,
                                          platform::Screen& screen);

}  // namespace kv::finpost
