/*
 * Walks the financial fields once and, for each, scans the whole lookup table for instructions
 * aimed at it, sums their POS values, scales the sum and chooses between that result and the
 * amount already stored. The record is read once before the loop and written once after it, so an
 * error raised midway leaves the totals file unwritten, while percentage repairs reach the
 * definition file at once. Cash over/short is gathered from the values the loop settles on and is
 * set last.
 */
#include "finpost/transfer.h"

#include <algorithm>

#include "finpost/field_value.h"

namespace kv::finpost {

namespace {
constexpr int kLastInstructionField = storefiles::kOverShortField - 1;

// Sum of the applied instructions aimed at field f; `replace` is set when
// one of them asks for the field to be replaced.
double sum_of_instructions(PostingFiles& files, const std::vector<std::int16_t>& lookup, int f,
                           std::int64_t pos_records, const TransferRules& rules, bool& replace) {
  double sum = 0;
  // Entry j holds the field fed by instruction record j, counted from 1, so entry 0 is passed
  // over.
  for (std::size_t j = 1; j < lookup.size(); ++j) {
    if (lookup[j] != f) continue;
    const storefiles::Instruction instruction = files.instructions.read(static_cast<std::int64_t>(j));
    if (!instruction_applies(instruction, pos_records)) continue;
    const storefiles::PosTotal total = files.pos.read(instruction.pos_record);
    sum += signed_pos_value(instruction, total);
    // One replacing instruction is enough: the whole sum then goes in, with the amounts of
    // instructions that would not replace by themselves.
    if (replaces_field(rules, total)) replace = true;
  }
  return sum;
}

// The definition's percentage; one of 0.001 or less is repaired to 100 in
// the file on the spot.
float percentage_of(PostingFiles& files, int f, const storefiles::FieldDefinition& definition) {
  if (!percentage_needs_repair(definition.percentage)) return definition.percentage;
  files.definitions.write_percentage(f, kRepairedPercentage);
  return kRepairedPercentage;
}
}  // namespace

bool replaces_field(const TransferRules& rules, const storefiles::PosTotal& total) {
  return rules.queue_mode >= 99 || (!total.name.empty() && total.name[0] == '[') || rules.recalc_request == 1;
}

int last_transferred_field(std::int64_t definition_records) {
  // With 60 definition records the last field is 59, with 200 it is 84; an empty file gives -1 and
  // the loop over the fields does not run.
  return static_cast<int>(std::min<std::int64_t>(definition_records - 1, kLastInstructionField));
}

storefiles::FinRecord transfer_pos_totals(PostingFiles& files, const std::vector<std::int16_t>& lookup,
                                          std::int64_t posting_record, const TransferRules& rules,
                                          platform::Screen& screen) {
  storefiles::FinRecord record = files.fin.read(posting_record);
  float over_short = 0;
  const std::int64_t pos_records = files.pos.record_count();
  const int last_field = last_transferred_field(files.definitions.record_count());
  for (int f = 1; f <= last_field; ++f) {
    const storefiles::FieldDefinition definition = files.definitions.read(f);
    screen.print(definition.name);
    bool replace = false;
    const double sum = sum_of_instructions(files, lookup, f, pos_records, rules, replace);
    double value = scale_and_round(sum, percentage_of(files, f, definition));
    // A field that is not replaced, or that no instruction feeds, keeps its stored amount, which
    // still counts in over/short below.
    if (!replace) value = record.field(f);
    if (takes_part_in_over_short(definition)) {
      over_short = add_over_short(over_short, over_short_sign(definition), value);
    }
    if (replace) {
      record.set_field(f, value);
      screen.print("transferred");
    }
    screen.print_line("");
  }
  record.set_field(storefiles::kOverShortField, over_short);
  files.fin.write(posting_record, record);
  return record;
}

}  // namespace kv::finpost
