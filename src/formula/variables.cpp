#include "formula/variables.h"

#include <cmath>

#include "base/number_style.h"
#include "base/numeric.h"
#include "base/run_error.h"

namespace kv::formula {
namespace {

constexpr int kLastField = 99;

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The field number of a D<n> name, or 0 for a name that is no field.
int field_number(const std::string& name) {
  double n = 0;
  try {
    n = val(std::string_view(name).substr(1));
  } catch (const RunError&) {
    return 0;  // a number too large for any field
  }
  if (!(n >= 1 && n <= kLastField)) return 0;
  return static_cast<int>(std::nearbyint(n));  // a subscript rounds
}

}  // namespace

Value field_value(const Field& field) {
  switch (field.kind) {
    case FieldKind::Text:
      return Value{std::string(field.bytes), true};
    case FieldKind::NumberText:
      return Value{number_text(val(field.bytes)), true};
    case FieldKind::Integer:
    case FieldKind::Single:
      return Value{str_single(static_cast<float>(field.number)), false};
    case FieldKind::Double:
      return Value{number_text(field.number), false};
    case FieldKind::None:
      break;
  }
  return Value{"0", false};
}

Variables Variables::find(const SlotTable& slots) {
  Variables found;
  for (std::size_t n = 2; n <= slots.size(); ++n) {
    const Value& v = slots[n];
    if (v.is_text || v.text.empty() || !is_upper(v.text[0])) continue;
    const auto slot = static_cast<std::uint16_t>(n);
    if (v.text[0] == 'R') {
      found.refills_.push_back({slot, 0});
    } else if (v.text[0] == 'D') {
      if (const int f = field_number(v.text); f != 0) found.refills_.push_back({slot, f});
    }
  }
  return found;
}

void Variables::refill(SlotTable& slots, const RecordFields& record, std::int64_t record_number) const {
  for (const Refill& r : refills_) {
    if (r.field == 0) {
      slots.set(r.slot, Value{str_single(static_cast<float>(record_number)), false});
    } else {
      slots.set(r.slot, field_value(record.field(r.field)));
    }
  }
}

}  // namespace kv::formula
