/*
 * Small calculations without state of their own, which choose, sign, scale and round the values of
 * a financial field.
 */
#include "finpost/field_value.h"

#include <cmath>

#include "base/numeric.h"

namespace kv::finpost {

// 0.125 becomes 12.5, then just under 13, and gives 0.12; floor goes towards minus infinity, so
// -0.125 gives -0.13.
double round_to_cents(double value) { return std::floor(value * 100 + kCentsRoundingTerm) / 100; }

// Written as a negated comparison so that a NaN percentage needs repair as well.
bool percentage_needs_repair(float percentage) { return !(percentage > 0.001f); }

double scale_and_round(double sum, float percentage) {
  const float share = percentage / 100.0f;
  return round_to_cents(sum * static_cast<double>(share));
}

bool instruction_applies(const storefiles::Instruction& instruction, std::int64_t pos_records) {
  return instruction.pos_record >= 1 && instruction.pos_record <= pos_records;
}

double signed_pos_value(const storefiles::Instruction& instruction, const storefiles::PosTotal& total) {
  const double value = instruction.selector == 'C' ? static_cast<double>(total.count) : total.amount;
  return instruction.sign == '-' ? -value : value;
}

int over_short_sign(const storefiles::FieldDefinition& definition) {
  return definition.over_short_sign == 'D' ? -1 : 1;
}

bool takes_part_in_over_short(const storefiles::FieldDefinition& definition) {
  return definition.over_short_flag == 'Y';
}

float add_over_short(float accumulator, int sign, double value) {
  // The sum is formed in double precision and narrowed once, at the end.
  return kv::to_single(static_cast<double>(accumulator) + sign * value);
}

}  // namespace kv::finpost
