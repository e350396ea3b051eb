/*
 * Keeps two vectors of equal length, the values and the numbers read from them; every change
 * touches both, so a number does not outlive its text. An empty number means the text has not been
 * read yet.
 */
#include "formula/slot_table.h"

#include "base/numeric.h"

namespace kv::formula {

void SlotTable::clear() {
  slots_.assign(1, Value{"-1", false});
  numbers_.assign(1, -1.0);
}

std::uint16_t SlotTable::add(Value value) {
  slots_.push_back(std::move(value));
  numbers_.emplace_back();
  // The size after the push is the new slot's number: the first operand filed gets 2.
  return static_cast<std::uint16_t>(slots_.size());
}

void SlotTable::set(std::size_t n, Value value) {
  slots_[n - 1] = std::move(value);
  numbers_[n - 1].reset();
}

void SlotTable::set(std::size_t n, Value value, double number) {
  slots_[n - 1] = std::move(value);
  numbers_[n - 1] = number;
}

void SlotTable::copy(std::size_t n, std::size_t from) {
  slots_[n - 1] = slots_[from - 1];
  numbers_[n - 1] = numbers_[from - 1];
}

double SlotTable::number(std::size_t n) const {
  auto& cached = numbers_[n - 1];
  if (!cached) cached = val(slots_[n - 1].text);
  return *cached;
}

}  // namespace kv::formula
