// The slot table: the operands of every formula scanned for one store file,
// one slot per operand occurrence. Slot 1 always holds the constant "-1"
// that the scanner puts in for a minus sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formula/value.h"

namespace kv::formula {

class SlotTable {
 public:
  static constexpr std::size_t kCapacity = 500;

  SlotTable() { clear(); }
  // Back to slot 1 alone, before the formulas of the next store file.
  void clear();

  // Slots in use, slot 1 included.
  std::size_t size() const { return slots_.size(); }
  bool full() const { return slots_.size() == kCapacity; }
  // Files a new slot and gives its number; the caller checks full() first.
  std::uint16_t add(Value value);

  // Slot n, from 1.
  const Value& operator[](std::size_t n) const { return slots_[n - 1]; }
  void set(std::size_t n, Value value);
  // The same when the number that the text reads as is known already.
  void set(std::size_t n, Value value, double number);
  // Slot n takes slot `from`'s value and its number.
  void copy(std::size_t n, std::size_t from);
  // The number read from slot n's text, read once until the slot is set again.
  double number(std::size_t n) const;

 private:
  std::vector<Value> slots_;
  mutable std::vector<std::optional<double>> numbers_;
};

}  // namespace kv::formula
