/*
 * Writes a KeptDay as lines of text and reads such a text back. format_kept_day puts out a fixed
 * first line, the figures and a closing "end"; parse_kept_day checks both ends and gives the lines
 * between to parse_line, which hands the kinds it does not know to parse_books_line. A line that
 * does not parse refuses the whole text, so a reader gets a full day or none. Writer and parser
 * share only the order of the words in a line, so a change to a line's words has to be made on
 * both sides.
 */
#include "report/store_day_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace kv::night {
namespace {

// Compared as a whole line when reading: with another text here, days already kept under this one
// are refused.
constexpr const char* kFirstLine = "kv store day 1";

// Names keep their inner spaces: only the line's own separators are escaped
// in the other parts.
std::string escaped(std::string_view text, bool keep_spaces = false) {
  // The percent sign is escaped too, so that a reader can take each one as the start of a code.
  std::string out;
  // Unsigned, so that bytes from 0x80 up do not turn negative and fall under the 0x21 test; they
  // pass unchanged.
  for (unsigned char c : text) {
    if (c == '%' || (c < 0x21 && !(keep_spaces && c == ' ')) || c == 0x7f) {
      // Room for the percent sign, two digits and the closing zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// For a text that ends its line: nothing follows it, so a space inside cannot be taken for a
// separator.
std::string escaped_name(std::string_view text) { return escaped(text, true); }

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the percent sign. In "A%2" it stands at 1 and the size is 3, so 1
    // + 2 reaches the end and the text is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const std::string hex(text.substr(i + 1, 2));
    char* end = nullptr;
    const long value = std::strtol(hex.c_str(), &end, 16);
    // Both characters must have been used: "%4G" stops after the 4 and is refused.
    if (end != hex.c_str() + 2) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

// Nine significant digits are enough to get the same float back; double_text needs seventeen for a
// double.
std::string single_text(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

std::string double_text(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Keeps a missing figure apart from a figure of 0.
std::string optional_text(const std::optional<double>& v) { return v ? double_text(*v) : "-"; }

// The order in which the spans are written. A new kind needs its word here and a branch in both
// span_slot and span_of.
const char* const kSpanKinds[] = {"day", "lastweek", "week", "period", "year"};

// The place a span line is stored in, inside the context passed in; null for an unknown word,
// which refuses the line.
std::optional<SpanFigures>* span_slot(DayContext& context, std::string_view kind) {
  if (kind == "day") return &context.day;
  if (kind == "lastweek") return &context.last_week;
  if (kind == "week") return &context.week;
  if (kind == "period") return &context.period;
  if (kind == "year") return &context.year;
  return nullptr;
}

// A word not tested here falls through to the year, so call it only with words from kSpanKinds.
const std::optional<SpanFigures>& span_of(const DayContext& context, std::string_view kind) {
  if (kind == "day") return context.day;
  if (kind == "lastweek") return context.last_week;
  if (kind == "week") return context.week;
  if (kind == "period") return context.period;
  return context.year;
}

// Splits off `count` words; the rest of the line (after one space) is the
// name, possibly empty.
bool split(std::string_view line, std::size_t count, std::vector<std::string>& words, std::string& rest) {
  words.clear();
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto space = line.find(' ', at);
    if (space == std::string_view::npos) {
      // Only the last word may run to the end of the line; the name is then empty. With three
      // words wanted, "10 6.25" fails at the second.
      if (i + 1 != count) return false;
      words.emplace_back(line.substr(at));
      rest.clear();
      return true;
    }
    words.emplace_back(line.substr(at, space - at));
    at = space + 1;
  }
  rest = std::string(line.substr(at));
  return true;
}

// The word has to be a number from end to end and within the range of a double. On failure value
// may already have been overwritten, so use it only after true.
bool number_of(const std::string& word, double& value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size() && errno == 0;
}

bool single_of(const std::string& word, float& value) {
  double d = 0;
  if (!number_of(word, d)) return false;
  value = static_cast<float>(d);
  return true;
}

// The range is tested before the cast, so a number too large for an int is never converted. "7.5"
// is cut to 7, differs from it and is refused.
bool whole_of(const std::string& word, int low, int high, int& value) {
  double d = 0;
  if (!number_of(word, d) || d < low || d > high || d != static_cast<int>(d)) return false;
  value = static_cast<int>(d);
  return true;
}

// Only a lone "-" means no figure; "-5" goes on to be read as a number.
bool optional_of(const std::string& word, std::optional<double>& value) {
  if (word == "-") {
    value.reset();
    return true;
  }
  double d = 0;
  if (!number_of(word, d)) return false;
  value = d;
  return true;
}

bool fields_of(const std::string& word, std::vector<int>& fields) {
  if (word == "-") return true;
  std::size_t at = 0;
  // The test lets at equal the size, so a comma at the end leaves an empty field, which is
  // refused. "1,11" gives 1 with at going to 2, then 11 with at going to 5, past the size of 4.
  while (at <= word.size()) {
    auto comma = word.find(',', at);
    if (comma == std::string::npos) comma = word.size();
    int field = 0;
    if (!whole_of(word.substr(at, comma - at), 1, 85, field)) return false;
    fields.push_back(field);
    at = comma + 1;
  }
  return true;
}

// The lines of the books and the labour; false for another kind or a bad line.
bool parse_books_line(std::string_view kind, std::string_view body, KeptDay& day) {
  std::vector<std::string> w;
  std::string rest;
  // As with the other lists, the entry is built aside and appended once all its parts are read.
  if (kind == "pos") {
    PosLine pos;
    if (!split(body, 4, w, rest) || !whole_of(w[0], 1, 1 << 30, pos.record) || !single_of(w[1], pos.count) ||
        !number_of(w[2], pos.amount) || !fields_of(w[3], pos.fields))
      return false;
    auto name = unescaped(rest);
    if (!name) return false;
    pos.name = *name;
    day.pos_totals.push_back(std::move(pos));
    return true;
  }
  if (kind == "check") {
    CheckPart part;
    if (!split(body, 3, w, rest) || !whole_of(w[0], 1, 85, part.field) || (w[1] != "+" && w[1] != "-") ||
        !number_of(w[2], part.value))
      return false;
    // The sign stands as a word of its own, apart from the value, which may itself be negative.
    part.subtracted = w[1] == "-";
    auto name = unescaped(rest);
    if (!name) return false;
    part.name = *name;
    day.over_short_parts.push_back(std::move(part));
    return true;
  }
  if (kind == "span") {
    if (!split(body, 6, w, rest) || !rest.empty()) return false;
    // The slot is looked up first but filled only when the whole line is good. A second line for
    // the same span replaces the first.
    auto* slot = span_slot(day.context, w[0]);
    SpanFigures span;
    if (!slot || !optional_of(w[1], span.net_sales) || !optional_of(w[2], span.transactions) ||
        !optional_of(w[3], span.labour_cost) || !optional_of(w[4], span.labour_hours) ||
        !whole_of(w[5], 0, 1000, span.days))
      return false;
    *slot = span;
    return true;
  }
  // This line holds the date alone. The figures of that day come on a "span" line with the same
  // word second, so the two do not clash. Only the length of the date is checked.
  if (kind == "lastweek") {
    day.context.last_week_date = std::string(body);
    return body.size() == 8;
  }
  if (kind == "calendar-span") {
    return split(body, 2, w, rest) && rest.empty() && whole_of(w[0], -32768, 32767, day.context.period_number) &&
           whole_of(w[1], -32768, 32767, day.context.week_number);
  }
  if (kind == "pday") {
    PeriodDay pd;
    if (!split(body, 3, w, rest) || !rest.empty() || w[0].size() != 8 || !optional_of(w[1], pd.net_sales) ||
        !optional_of(w[2], pd.labour_cost))
      return false;
    pd.date = w[0];
    day.period_days.push_back(std::move(pd));
    return true;
  }
  // Both kinds have the same words, and the kind picks the list. The key is not last on its line,
  // so its spaces arrive escaped, unlike those of the name.
  if (kind == "job" || kind == "employee") {
    LabourLine line;
    if (!split(body, 3, w, rest) || !number_of(w[1], line.hours) || !number_of(w[2], line.cost)) return false;
    auto key = unescaped(w[0]);
    auto name = unescaped(rest);
    if (!key || !name) return false;
    line.key = *key;
    line.name = *name;
    (kind == "job" ? day.labour_by_job : day.labour_by_employee).push_back(std::move(line));
    return true;
  }
  // An unknown kind fails the whole text, so a file with a newer kind of line cannot be read by a
  // parser without it.
  return false;
}

bool parse_line(std::string_view line, KeptDay& day) {
  const auto space = line.find(' ');
  const std::string_view kind = line.substr(0, space);
  // A line of one word has an empty body, which the branch for its kind then judges.
  const std::string_view body = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  std::vector<std::string> w;
  std::string rest;
  if (kind == "hour") {
    int hour = 0;
    HourFigures h;
    if (!split(body, 5, w, rest) || !rest.empty() || !whole_of(w[0], 0, 23, hour) || !single_of(w[1], h.net_sales) ||
        !single_of(w[2], h.transactions) || !single_of(w[3], h.labour_hours) || !single_of(w[4], h.labour_cost))
      return false;
    // The hour was held to 0 to 23 above, before it is used as an index. An hour without a line
    // keeps its starting figures.
    day.hours[static_cast<std::size_t>(hour)] = h;
    return true;
  }
  if (kind == "item") {
    SoldItem item;
    if (!split(body, 4, w, rest) || !whole_of(w[0], 1, 1 << 30, item.record) || !single_of(w[1], item.item_number) ||
        !single_of(w[2], item.quantity) || !single_of(w[3], item.amount))
      return false;
    auto name = unescaped(rest);
    if (!name) return false;
    item.name = *name;
    // The items stay in the order of their lines, so the order they were sorted in when read from
    // the store is kept.
    day.items.push_back(std::move(item));
    return true;
  }
  if (kind == "calendar") {
    day.calendar_date = std::string(body);
    return body.size() == 8;
  }
  if (kind == "fin") {
    FinancialField field;
    if (!split(body, 2, w, rest) || !whole_of(w[0], 1, 85, field.field) || !number_of(w[1], field.value)) return false;
    auto name = unescaped(rest);
    if (!name) return false;
    field.name = *name;
    day.financial_fields.push_back(std::move(field));
    return true;
  }
  if (kind == "plu") {
    // All four parts are words here, the name included, so "HOT DOG" stands as HOT%20DOG and
    // anything after the fourth word is refused.
    if (!split(body, 4, w, rest) || !rest.empty()) return false;
    std::vector<std::string> parts;
    for (const auto& word : w) {
      // The lone "%" has to be turned into an empty text first, since unescaped would refuse it as
      // a broken code.
      auto part = unescaped(word == "%" ? "" : word);
      if (!part) return false;
      parts.push_back(*part);
    }
    day.unknown_plus.push_back({parts[0], parts[1], parts[2], parts[3]});
    return true;
  }
  if (kind == "inventory") {
    // The whole body is one text and is not split into words.
    auto text = unescaped(body);
    if (!text) return false;
    day.inventory_exceptions.push_back(*text);
    return true;
  }
  return parse_books_line(kind, body, day);
}

}  // namespace

std::string format_kept_day(const KeptDay& day) {
  std::ostringstream out;
  out << kFirstLine << "\n";
  // Hours are written even when all their figures are 0.
  for (std::size_t hour = 0; hour < day.hours.size(); ++hour) {
    const HourFigures& h = day.hours[hour];
    out << "hour " << hour << " " << single_text(h.net_sales) << " " << single_text(h.transactions) << " "
        << single_text(h.labour_hours) << " " << single_text(h.labour_cost) << "\n";
  }
  for (const auto& item : day.items)
    out << "item " << item.record << " " << single_text(item.item_number) << " " << single_text(item.quantity) << " "
        << single_text(item.amount) << " " << escaped_name(item.name) << "\n";
  // An empty date gets no line, because the parser wants exactly eight characters after the word.
  if (!day.calendar_date.empty()) out << "calendar " << day.calendar_date << "\n";
  for (const auto& field : day.financial_fields)
    out << "fin " << field.field << " " << double_text(field.value) << " " << escaped_name(field.name) << "\n";
  // An empty part is written as a lone "%", which no escaped text is.
  auto part = [](const std::string& text) { return text.empty() ? std::string("%") : escaped(text); };
  for (const auto& plu : day.unknown_plus)
    out << "plu " << part(plu.plu) << " " << part(plu.name) << " " << part(plu.amount) << " " << part(plu.sold) << "\n";
  for (const auto& line : day.inventory_exceptions) out << "inventory " << escaped_name(line) << "\n";
  for (const auto& pos : day.pos_totals) {
    std::string fields;
    // Fields 1 and 11 become "1,11"; an empty list is written as "-", which fields_of takes as no
    // fields.
    for (int f : pos.fields) fields += (fields.empty() ? "" : ",") + std::to_string(f);
    out << "pos " << pos.record << " " << single_text(pos.count) << " " << double_text(pos.amount) << " "
        << (fields.empty() ? "-" : fields) << " " << escaped_name(pos.name) << "\n";
  }
  for (const auto& part : day.over_short_parts)
    out << "check " << part.field << " " << (part.subtracted ? "-" : "+") << " " << double_text(part.value) << " "
        << escaped_name(part.name) << "\n";
  out << "calendar-span " << day.context.period_number << " " << day.context.week_number << "\n";
  if (!day.context.last_week_date.empty()) out << "lastweek " << day.context.last_week_date << "\n";
  for (const char* kind : kSpanKinds) {
    const auto& span = span_of(day.context, kind);
    // A span that was not read has no line, and its slot stays empty when the text is read back.
    if (!span) continue;
    out << "span " << kind << " " << optional_text(span->net_sales) << " " << optional_text(span->transactions) << " "
        << optional_text(span->labour_cost) << " " << optional_text(span->labour_hours) << " " << span->days << "\n";
  }
  for (const auto& pd : day.period_days)
    out << "pday " << pd.date << " " << optional_text(pd.net_sales) << " " << optional_text(pd.labour_cost) << "\n";
  for (const auto& line : day.labour_by_job)
    out << "job " << escaped(line.key) << " " << double_text(line.hours) << " " << double_text(line.cost) << " "
        << escaped_name(line.name) << "\n";
  for (const auto& line : day.labour_by_employee)
    out << "employee " << escaped(line.key) << " " << double_text(line.hours) << " " << double_text(line.cost) << " "
        << escaped_name(line.name) << "\n";
  // Without this line a text cut off exactly between two lines would pass for a whole day.
  out << "end\n";
  return out.str();
}

std::optional<KeptDay> parse_kept_day(std::string_view text) {
  KeptDay day;
  std::size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    // Nothing may follow the closing line, not even an empty one.
    if (line == "end") return at == text.size() ? std::optional<KeptDay>(day) : std::nullopt;
    if (!parse_line(line, day)) return std::nullopt;
  }
  // Reached when the text is empty or its lines run out before "end".
  return std::nullopt;
}

}  // namespace kv::night
