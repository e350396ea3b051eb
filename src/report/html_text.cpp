/*
 * Turns raw text, amounts and dates into text ready to be placed in a page. Text is escaped and
 * converted byte by byte. Numbers are first printed with fixed decimals and then reworked as
 * strings, by grouping the digits or cutting zeros. The date functions build on each other:
 * format_day puts a weekday in front of what format_date returns, and text that is not eight
 * digits falls back to plain escaping.
 */
#include "report/html_text.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace kv::night {
namespace {

// Code page 437, 0x80-0xFF, as Unicode code points.
constexpr std::array<char16_t, 128> kCodePage437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Writes the two-byte and three-byte forms: U+00E9 becomes C3 A9 and U+2500 becomes E2 94 80.
// Codes below 0x80 would need a one-byte form, but the table holds none.
void append_utf8(std::string& out, char16_t code) {
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Digits of the integer part grouped by three from the right.
std::string group_thousands(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // In 1234567 a comma goes in where 6 and then 3 digits remain, giving 1,234,567. The test on i
    // prevents a leading comma when the number of digits is a multiple of three.
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string print_fixed(double value, int decimals) {
  // The first call only measures, so that a very large value is not cut short. The second writes
  // its terminating zero onto the string's own, hence the size plus one.
  int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
  return text;
}

bool is_date_text(std::string_view text) {
  return text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string html_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A plain char may be signed, and then bytes from 0x80 up would be negative; the unsigned copy
    // makes the range tests and the table index work.
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (byte >= 0x80)
          append_utf8(out, kCodePage437[byte - 0x80]);
        else if (byte < 0x20 || byte == 0x7F)
          out += '?';
        else
          out += c;
    }
  }
  return out;
}

std::string format_number(double value, int decimals) {
  if (!std::isfinite(value)) return "-";
  std::string text = print_fixed(value, decimals);
  // The sign comes off so that only digits are grouped, and goes back on at the end. With two
  // decimals, -0.004 prints as -0.00 and loses its sign for good.
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  if (text.find_first_not_of("0.") == std::string::npos) negative = false;  // no "-0.00"
  // With no decimals there is no point to find; the whole text is then the integer part and the
  // fraction is empty.
  std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point);
  return (negative ? "-" : "") + group_thousands(whole) + fraction;
}

// The test is on the exact value, not the rounded one: 12 gives "12", but 12.001 gives "12.00". A
// value that is not finite ends up as a dash through format_number.
std::string format_count(double value) {
  if (std::isfinite(value) && value == std::trunc(value)) return format_number(value, 0);
  return format_number(value, 2);
}

std::string format_plu(double value) {
  if (!std::isfinite(value)) return "-";
  std::string text = print_fixed(value, 3);
  // Cuts the fraction only when all three decimals are zero, so 1234.010 keeps its last zero.
  if (text.size() > 4 && text.compare(text.size() - 4, 4, ".000") == 0) text.resize(text.size() - 4);
  // A tiny negative value such as -0.0001 prints as -0.000 and has just been cut to "-0".
  if (text == "-0") text = "0";
  return text;
}

std::string format_date(std::string_view yyyymmdd) {
  if (!is_date_text(yyyymmdd)) return html_text(yyyymmdd);
  std::string out(yyyymmdd.substr(0, 4));
  out += '-';
  out += yyyymmdd.substr(4, 2);
  out += '-';
  out += yyyymmdd.substr(6, 2);
  return out;
}

std::string format_day(std::string_view yyyymmdd) {
  std::string date = format_date(yyyymmdd);
  if (!is_date_text(yyyymmdd)) return date;
  // std::stoi cannot fail here, because only eight plain digits get past the test above.
  auto number = [&](std::size_t at, std::size_t length) { return std::stoi(std::string(yyyymmdd.substr(at, length))); };
  using namespace std::chrono;
  // The type is written out in full because the variable being declared is itself called day and
  // hides it.
  year_month_day day{year{number(0, 4)}, month{static_cast<unsigned>(number(4, 2))},
                     std::chrono::day{static_cast<unsigned>(number(6, 2))}};
  // Eight digits need not be a date: 19880230 is shown without a weekday.
  if (!day.ok()) return date;
  static constexpr const char* kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
  // c_encoding counts from Sunday as 0, which fixes the order of the names.
  return std::string(kNames[weekday{sys_days{day}}.c_encoding()]) + " " + date;
}

}  // namespace kv::night
