// Texts and numbers as the day pages show them. Every text from a store
// file is outside input: escaped for HTML, and its bytes made into UTF-8
// (the files hold DOS code page 437 text; the pages are UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace kv::night {

// The text escaped for an HTML element or a quoted attribute: & < > " '
// as entities, control bytes as '?', bytes 0x80-0xFF as their code page
// 437 characters in UTF-8.
std::string html_text(std::string_view text);

// The number rounded to the decimals given, thousands separated by ','
// ("1,234.56", "-12.50"); "-" when it is not finite. Never "-0.00".
std::string format_number(double value, int decimals);

// Whole when the value is whole ("12"), else two decimals ("2.50").
std::string format_count(double value);

// A PLU number: the modifier choice is its fraction, shown with three
// decimals ("1234.002") when there is one, else the whole number ("1234").
std::string format_plu(double value);

// YYYYMMDD as a person reads it ("1988-01-05"); any other text escaped as
// it is. The result is HTML text, like the formatted numbers.
std::string format_date(std::string_view yyyymmdd);

// The date with its day of the week ("Tuesday 1988-01-05"); as
// format_date when it is no date.
std::string format_day(std::string_view yyyymmdd);

}  // namespace kv::night
