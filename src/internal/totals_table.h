// The internal totals of one run: the definitions read from KVDintrn (up
// to 100), each with its bracketed name, its state and its running total.
// Only the first 50 take part in calculation and posting.
#pragma once

#include <array>
#include <string>

#include "formula/failure.h"
#include "storefiles/internal_definition_file.h"

namespace kv::internal {

constexpr int kTableCapacity = 100;
constexpr int kTotalsUsed = 50;
// The state of a total once its store file has collected it.
constexpr char kTakenMark = 'T';

struct InternalTotal {
  std::string name;   // "[" + the 10 name characters + "]"; empty beyond the file
  std::string state;  // the file code, "0" when switched off, later the taken mark
  std::string value_formula;
  std::string condition_formula;
  double total = 0;
  // The first failure each formula met in this run (Failure::None: none).
  formula::Failure value_failure = formula::Failure::None;
  formula::Failure condition_failure = formula::Failure::None;

  bool switched_off() const { return state == "0"; }
};

// Entry r - 1 holds definition record r.
using TotalsTable = std::array<InternalTotal, kTableCapacity>;

// The table entry of one definition.
InternalTotal make_total(const storefiles::InternalDefinition& definition);

// Reads records 1 up to the 100th; records past it are not read.
TotalsTable read_totals_table(storefiles::InternalDefinitionFile& file);

}  // namespace kv::internal
