/*
 * Turns raw bytes into two formulas and two made-up records, runs the formulas on them and aborts
 * when a result breaks a rule. Both formulas compile into one slot table; the variables are then
 * looked up in it, and each record refills it before the formulas run. Input hands out the bytes
 * in order, so adding or dropping a read shifts the meaning of everything after it.
 */
#include "formula_entry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/numeric.h"
#include "base/run_error.h"
#include "formula/formula.h"

namespace kv::fuzz {
namespace {

constexpr std::size_t kFormulaWidth = 50;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string text(std::size_t n) {
    // Stops at the end of the input and may return fewer than n characters, where byte() goes on
    // giving 0.
    std::string out;
    while (n-- > 0 && pos_ < size_) out += static_cast<char>(data_[pos_++]);
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A record of every type code: 1 a 10-byte text, 2 a 6-byte number text,
// 3 an integer, 4 and 5 singles, 6 a double; the rest undescribed. Numbers
// stay within the range of the stored binary formats, as real records do.
class FuzzRecord : public formula::RecordFields {
 public:
  explicit FuzzRecord(Input& in) : text_(in.text(10)), number_text_(in.text(6)) {
    text_.resize(10, ' ');
    number_text_.resize(6, ' ');
    integer_ = static_cast<std::int16_t>(in.byte() | in.byte() << 8);
    single_[0] = stored(in, 3);
    single_[1] = stored(in, 3);
    double_ = stored(in, 7);
  }

  formula::Field field(int n) const override {
    using formula::FieldKind;
    switch (n) {
      case 1:
        return {FieldKind::Text, text_, 0};
      case 2:
        return {FieldKind::NumberText, number_text_, 0};
      case 3:
        return {FieldKind::Integer, {}, static_cast<double>(integer_)};
      case 4:
      case 5:
        return {FieldKind::Single, {}, single_[n - 4]};
      case 6:
        return {FieldKind::Double, {}, double_};
      default:
        return {};
    }
  }

 private:
  // A mantissa of `bytes` bytes and an exponent byte, as the binary reals
  // keep them: the value is 0 or within 2^-129 .. 2^127.
  static double stored(Input& in, int bytes) {
    std::uint64_t mantissa = 0;
    for (int i = 0; i < bytes; ++i) mantissa = mantissa << 8 | in.byte();
    const int exponent = in.byte();
    // Exponent 0 means 0 whatever the mantissa; it is tested after the reads so that a zero still
    // uses up its bytes.
    if (exponent == 0) return 0;
    const int bits = bytes * 8;
    // The top mantissa bit is the sign, and its place stands for an implied leading 1, hence the
    // 0.5. Bytes 40 00 00 with exponent 129 give 0.5 + 0.25 = 0.75, times 2^1 = 1.5; C0 00 00
    // gives -1.5.
    const double fraction = 0.5 + std::ldexp(static_cast<double>(mantissa & ((1ULL << (bits - 1)) - 1)), -bits);
    const double value = std::ldexp(fraction, exponent - 128);
    return (mantissa >> (bits - 1)) != 0 ? -value : value;
  }

  // Initialised in declaration order, so text_ takes its ten bytes before number_text_ reads.
  std::string text_, number_text_;
  std::int16_t integer_ = 0;
  double single_[2] = {0, 0};
  double double_ = 0;
};

void check(bool condition) {
  if (!condition) std::abort();
}

void check_outcome(const formula::Formula& f, const formula::SlotTable& slots) {
  const formula::Outcome out = formula::run(f, slots);
  if (out.failed()) {
    check(out.value == (formula::Value{"0", false}));
    return;
  }
  // A result that is a number reads back as itself through its text.
  const std::string& text = out.value.text;
  if (!out.value.is_text && !text.empty() && (text[0] == ' ' || text[0] == '-')) {
    const double v = val(text);
    check(std::isfinite(v));
  }
  (void)formula::holds(f, slots);
}

bool is_trap_error(int number) {
  return number == kOverflow || number == kDivisionByZero || number == kIllegalFunctionCall;
}

}  // namespace

int run_formula_input(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::string value_text = in.text(in.byte() % (kFormulaWidth + 1));
  const std::string condition_text = in.text(in.byte() % (kFormulaWidth + 1));
  try {
    formula::SlotTable slots;
    const formula::Formula value = formula::compile(value_text, slots);
    const formula::Formula condition = formula::compile(condition_text, slots);
    // Counted after both compiles, since the two formulas share the table.
    check(slots.size() <= formula::SlotTable::kCapacity);
    const formula::Variables vars = formula::Variables::find(slots);
    // The second record runs the same compiled formulas over slots that the first has already
    // filled.
    for (std::int64_t record = 1; record <= 2; ++record) {
      FuzzRecord fields(in);
      vars.refill(slots, fields, record);
      check_outcome(condition, slots);
      check_outcome(value, slots);
    }
  } catch (const RunError& e) {
    // Reached from compiling as well as running; an error on the first record skips the second. A
    // failed check aborts and never lands here.
    check(is_trap_error(e.number()));
  }
  return 0;
}

}  // namespace kv::fuzz
