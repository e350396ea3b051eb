/*
 * Takes the formula byte by byte, gathering an operand until an operator byte or the end closes it
 * and files it as a slot. Quotes only switch a state in which spaces and operator bytes belong to
 * the operand. A Scanner holds the state of one formula and run moves its output out, so each scan
 * uses a fresh one.
 */
#include "formula/scanner.h"

#include "formula/operators.h"

namespace kv::formula {
namespace {

class Scanner {
 public:
  explicit Scanner(SlotTable& slots) : slots_(slots) {}

  Scanned run(std::string_view formula) {
    for (; here_ < formula.size(); ++here_) {
      // The end mark stops the scan even inside quotes.
      if (formula[here_] == kEndMark) break;
      if (!take(static_cast<std::uint8_t>(formula[here_]))) return std::move(out_);
    }
    close_operand();
    return std::move(out_);
  }

 private:
  // False once the formula has failed.
  bool take(std::uint8_t c) {
    if (c == ' ' && !quoted_) return true;
    if (c == kQuote) {
      quoted_ = !quoted_;
      return true;
    }
    if (quoted_ || !is_operator_byte(c)) {
      if (!pending_) operand_at_ = here_;
      operand_ += static_cast<char>(c);
      operand_quoted_ = quoted_;
      pending_ = true;
      return true;
    }
    // Noted before close_operand clears pending_, since the minus case below needs it.
    const bool had_operand = pending_;
    if (!close_operand()) return false;
    if (c == op::kBlock) return fail(Failure::Malformed);
    if (c == op::kMinus) {
      // A-B becomes A + slot 1 * B; in A*-B no operand or ")" stands before the minus, so no plus
      // is added and A * slot 1 * B results.
      if (had_operand || previous_ == op::kClose) push(Item::operation(op::kPlus), here_);
      push(Item::reference(1), here_);
      push(Item::operation(op::kTimes), here_);
      return true;
    }
    push(Item::operation(c), here_);
    previous_ = c;
    return true;
  }

  bool close_operand() {
    if (!pending_ || out_.failure != Failure::None) return out_.failure == Failure::None;
    pending_ = false;
    Value value{std::move(operand_), operand_quoted_};
    operand_.clear();
    // An unquoted operand ending in "$" counts as text too.
    if (!value.text.empty() && value.text.back() == '$') value.is_text = true;
    if (value.text == "-1" && !value.is_text) {
      push(Item::reference(1), operand_at_);
      return true;
    }
    if (slots_.full()) {
      // Goes back to the operand's first byte, so that fail reports that place and not the
      // operator after it.
      here_ = operand_at_;
      return fail(Failure::TooManySlots);
    }
    push(Item::reference(slots_.add(std::move(value))), operand_at_);
    return true;
  }

  void push(Item item, std::size_t at) {
    out_.items.push_back(item);
    out_.at.push_back(at);
  }

  bool fail(Failure failure) {
    out_.failure = failure;
    out_.failure_at = here_;
    return false;
  }

  SlotTable& slots_;
  Scanned out_;
  std::string operand_;
  bool pending_ = false;
  bool quoted_ = false;
  bool operand_quoted_ = false;
  std::uint8_t previous_ = 0;
  std::size_t here_ = 0;        // the byte being taken
  std::size_t operand_at_ = 0;  // the first byte of the pending operand
};

}  // namespace

Scanned scan(std::string_view formula, SlotTable& slots) { return Scanner(slots).run(formula); }

}  // namespace kv::formula
