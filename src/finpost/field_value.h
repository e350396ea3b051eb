// How a financial field's value is formed from its instructions: the signed
// amounts or counts of the POS totals summed in double precision, scaled by
// the field's percentage and rounded to cents; and the cash over/short sum,
// kept in single precision.
#pragma once

#include "storefiles/definition_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"

namespace kv::finpost {

// The double-precision value stored for the rounding term, just under one
// half: exact half cents round down.
constexpr double kCentsRoundingTerm = 0.4999999888241291;

// floor(value * 100 + term) / 100.
double round_to_cents(double value);

// Percentages of 0.001 or less (0 and negative ones included) stand for 100.
constexpr float kRepairedPercentage = 100;
bool percentage_needs_repair(float percentage);

// The share of `sum` a field posts: sum * (percentage / 100), the quotient
// formed in single precision, then rounded to cents.
double scale_and_round(double sum, float percentage);

// An instruction applies when its POS record lies within 1 to the number of
// POS records.
bool instruction_applies(const storefiles::Instruction& instruction, std::int64_t pos_records);

// The POS total's amount, or its count with selector 'C'; negated with sign '-'.
double signed_pos_value(const storefiles::Instruction& instruction, const storefiles::PosTotal& total);

// +1, or -1 for an over/short sign 'D'.
int over_short_sign(const storefiles::FieldDefinition& definition);
bool takes_part_in_over_short(const storefiles::FieldDefinition& definition);

// accumulator + sign * value, narrowed to a single (RunError(6) beyond its range).
float add_over_short(float accumulator, int sign, double value);

}  // namespace kv::finpost
