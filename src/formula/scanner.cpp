#include "formula/scanner.h"

#include "formula/operators.h"

namespace kv::formula {
namespace {

class Scanner {
 public:
  explicit Scanner(SlotTable& slots) : slots_(slots) {}

  Scanned run(std::string_view formula) {
    for (const char ch : formula) {
      if (ch == kEndMark) break;
      if (!take(static_cast<std::uint8_t>(ch))) return std::move(out_);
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
      operand_ += static_cast<char>(c);
      operand_quoted_ = quoted_;
      pending_ = true;
      return true;
    }
    const bool had_operand = pending_;
    if (!close_operand()) return false;
    if (c == op::kBlock) return fail(Failure::Malformed);
    if (c == op::kMinus) {
      if (had_operand || previous_ == op::kClose) out_.items.push_back(Item::operation(op::kPlus));
      out_.items.push_back(Item::reference(1));
      out_.items.push_back(Item::operation(op::kTimes));
      return true;
    }
    out_.items.push_back(Item::operation(c));
    previous_ = c;
    return true;
  }

  bool close_operand() {
    if (!pending_ || out_.failure != Failure::None) return out_.failure == Failure::None;
    pending_ = false;
    Value value{std::move(operand_), operand_quoted_};
    operand_.clear();
    if (!value.text.empty() && value.text.back() == '$') value.is_text = true;
    if (value.text == "-1" && !value.is_text) {
      out_.items.push_back(Item::reference(1));
      return true;
    }
    if (slots_.full()) return fail(Failure::TooManySlots);
    out_.items.push_back(Item::reference(slots_.add(std::move(value))));
    return true;
  }

  bool fail(Failure failure) {
    out_.failure = failure;
    return false;
  }

  SlotTable& slots_;
  Scanned out_;
  std::string operand_;
  bool pending_ = false;
  bool quoted_ = false;
  bool operand_quoted_ = false;
  std::uint8_t previous_ = 0;
};

}  // namespace

Scanned scan(std::string_view formula, SlotTable& slots) { return Scanner(slots).run(formula); }

}  // namespace kv::formula
