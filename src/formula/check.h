// Checks a formula before it is stored: the faults that make it fail, and
// so count as 0, whatever record it meets. What depends on the records
// (a divisor that is 0 in some of them, a text field in a product) is not
// found here; the job reports those as it meets them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formula/failure.h"
#include "formula/slot_table.h"
#include "formula/variables.h"

namespace kv::formula {

struct Fault {
  Failure failure = Failure::None;
  std::size_t position = 1;  // the byte of the formula (from 1) where it fails
  std::string reason;        // in words, for the person who wrote it
};

// The kind of each field (1-99) of the store file a formula runs on.
using FieldKinds = std::function<FieldKind(int field)>;

// The first fault of the formula, compiled into `slots` as the job compiles
// it with the other formulas of its store file (so that the file's operand
// slots running out is found too); nullopt for a formula that can work.
// With the file's field kinds a text field in a product or an undescribed
// field as a divisor is found too; without, every field is a number.
std::optional<Fault> check(std::string_view text, SlotTable& slots, const FieldKinds& kinds = nullptr);
inline std::optional<Fault> check(std::string_view text) {
  SlotTable slots;
  return check(text, slots);
}

// What a failure means, in words.
std::string describe(Failure failure);

}  // namespace kv::formula
