// The variables of the formulas scanned for one store file: the slots whose
// operand begins with an upper-case letter and is not text. Before the
// formulas are evaluated for a record, the slots named R... get the record
// number and those named D<n> (n from 1 to 99) field n of the record, as
// text by the field's type code. Every other variable keeps its own name,
// which reads as the number 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/slot_table.h"

namespace kv::formula {

// A field's type code, as the record layouts name them.
enum class FieldKind : char {
  Text = 'A',
  NumberText = 'N',
  Integer = 'I',
  Single = 'S',
  Double = 'D',
  None = 'B',
};

// One field of the current record: the bytes of a text field (A, N), the
// stored value of a binary one (I, S, D).
struct Field {
  FieldKind kind = FieldKind::None;
  std::string_view bytes;
  double number = 0;
};

// What the engine needs of a record: its fields by number (1-99).
class RecordFields {
 public:
  virtual ~RecordFields() = default;
  virtual Field field(int number) const = 0;
};

// A field as a formula value: A its bytes as text; N the number read from
// its bytes, as text; I, S, D the stored number (not text); B "0".
Value field_value(const Field& field);

class Variables {
 public:
  // The variable slots among those filled so far.
  static Variables find(const SlotTable& slots);

  void refill(SlotTable& slots, const RecordFields& record, std::int64_t record_number) const;
  // Slots that a record refills.
  std::size_t size() const { return refills_.size(); }

 private:
  struct Refill {
    std::uint16_t slot;
    int field;                  // 0: the record number
    std::uint16_t same_as = 0;  // an earlier slot of the same field
    // What the slot was last filled from: a record whose field is the same
    // leaves the slot as it is.
    mutable bool filled = false;
    mutable bool changed = false;
    mutable FieldKind kind = FieldKind::None;
    mutable double number = 0;
    mutable std::string bytes;
  };
  void fill(SlotTable& slots, const Refill& r, const Field& field) const;

  std::vector<Refill> refills_;
};

}  // namespace kv::formula
