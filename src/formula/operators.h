// The operator characters of the formula language, as code page 437 bytes,
// and their precedences in the converter.
#pragma once

#include <cstdint>

namespace kv::formula {

namespace op {
constexpr std::uint8_t kContains = 0xF0;  // ≡
constexpr std::uint8_t kOr = 0xE9;        // Θ
constexpr std::uint8_t kAnd = 0xEF;       // ∩
constexpr std::uint8_t kEqual = '=';
constexpr std::uint8_t kNotEqual = 0xD8;  // ╪
constexpr std::uint8_t kLess = '<';
constexpr std::uint8_t kGreater = '>';
constexpr std::uint8_t kAtMost = 0xF3;   // ≤
constexpr std::uint8_t kAtLeast = 0xF2;  // ≥
constexpr std::uint8_t kPlus = '+';
constexpr std::uint8_t kTimes = '*';
constexpr std::uint8_t kDivide = '/';
constexpr std::uint8_t kPower = '^';
constexpr std::uint8_t kMinus = '-';
constexpr std::uint8_t kOpen = '(';
constexpr std::uint8_t kClose = ')';
constexpr std::uint8_t kBlock = 0xFE;  // ■: separates operands, has no operation
}  // namespace op

constexpr char kQuote = '\'';
constexpr char kEndMark = '~';

bool is_operator_byte(std::uint8_t c);

// Precedence of an operator on the converter's stack ("(" is -1) and as it
// arrives; "^" binds from right to left because it arrives higher.
int stack_precedence(std::uint8_t c);
int arriving_precedence(std::uint8_t c);

}  // namespace kv::formula
