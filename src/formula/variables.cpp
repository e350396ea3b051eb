/*
 * Keeps the slots that stand for record data in step with the current record. find scans the slot
 * table once and notes one Refill for each slot that reads the record number or a field. refill
 * then runs for each record, fetches each noted field, compares it with what the slot was last
 * filled from and writes only on a change. That memory sits in mutable members of the const
 * Variables, so one object belongs to one slot table.
 */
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
  // The negated test also turns a NaN away. The range is tested before the rounding: 0.6 is no
  // field, while D1.7 passes and becomes field 2.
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
    int field = -1;
    if (v.text[0] == 'R') {
      field = 0;
    } else if (v.text[0] == 'D') {
      if (const int f = field_number(v.text); f != 0) field = f;
    }
    if (field < 0) continue;
    Refill r;
    r.slot = slot;
    r.field = field;
    // The scan goes upward, so the first match is the lowest slot of this field, the one fill
    // writes; later ones copy it. Slots here start at 2, which leaves 0 free to mean "no earlier
    // slot".
    for (const Refill& earlier : found.refills_) {
      if (earlier.field == field) {
        r.same_as = earlier.slot;
        break;
      }
    }
    found.refills_.push_back(r);
  }
  return found;
}

namespace {

constexpr double kPlainWholeLimit = 1e7;  // below it a single's text is its digits

bool same_field(FieldKind kind, double number, std::string_view bytes, FieldKind last_kind, double last_number,
                const std::string& last_bytes) {
  if (kind != last_kind) return false;
  if (kind == FieldKind::Text || kind == FieldKind::NumberText) return bytes == last_bytes;
  // Two NaNs count as equal, or a NaN field would be rewritten for every record.
  return number == last_number || (std::isnan(number) && std::isnan(last_number));
}

}  // namespace

void Variables::fill(SlotTable& slots, const Refill& r, const Field& field) const {
  // A NaN or an infinity fails the limit test, so the cast to long below is always defined.
  const bool whole = (field.kind == FieldKind::Integer || field.kind == FieldKind::Single) &&
                     std::fabs(field.number) < kPlainWholeLimit && field.number == std::trunc(field.number);
  if (whole) {
    // The text of a whole single is its digits: no rounding to do.
    const auto n = static_cast<long>(field.number);
    // The sign position is kept: 42 gives " 42" and -7 gives "-7".
    slots.set(r.slot, Value{(n < 0 ? "" : " ") + std::to_string(n), false}, static_cast<double>(n));
  } else {
    slots.set(r.slot, field_value(field));
  }
}

void Variables::refill(SlotTable& slots, const RecordFields& record, std::int64_t record_number) const {
  for (std::size_t i = 0; i < refills_.size(); ++i) {
    const Refill& r = refills_[i];
    // The record number passes through single precision: 16777217 becomes 16777216.
    const Field field = r.field == 0
                            ? Field{FieldKind::Single, {}, static_cast<double>(static_cast<float>(record_number))}
                            : record.field(r.field);
    r.changed = !r.filled || !same_field(field.kind, field.number, field.bytes, r.kind, r.number, r.bytes);
    if (!r.changed) continue;
    r.filled = true;
    r.kind = field.kind;
    r.number = field.number;
    // A copy, because field.bytes is only a view and the comparison needs the bytes at the next
    // record.
    r.bytes.assign(field.bytes);
    if (r.same_as != 0) {
      // The earlier slot is already up to date: it stands before this one in refills_, and the
      // same field makes both change together.
      slots.copy(r.slot, r.same_as);
    } else {
      fill(slots, r, field);
    }
  }
}

}  // namespace kv::formula
