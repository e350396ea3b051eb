#include "base/picture.h"

#include <algorithm>
#include <optional>

#include "base/fixed_text.h"
#include "base/picture_number.h"
#include "base/run_error.h"

namespace kv {

namespace {

enum class TextKind { first_char, whole, fixed };

struct TextField {
  TextKind kind = TextKind::whole;
  int width = 0;
};

struct Field {
  std::size_t length = 0;  // characters of the picture it takes
  std::optional<NumberField> number;
  TextField text;
};

class PictureReader {
 public:
  explicit PictureReader(std::string_view picture) : picture_(picture) {}

  char at(std::size_t i) const { return i < picture_.size() ? picture_[i] : '\0'; }
  bool has(std::size_t i, std::string_view token) const {
    return picture_.substr(std::min(i, picture_.size())).starts_with(token);
  }

  // A number field starts with "#", ".#", "**" or "$$".
  bool number_starts(std::size_t i) const {
    return at(i) == '#' || (at(i) == '.' && at(i + 1) == '#') || has(i, "**") || has(i, "$$");
  }

  std::optional<Field> field_at(std::size_t start) const {
    if (auto text = text_field_at(start)) return text;
    return number_field_at(start);
  }

 private:
  std::optional<Field> text_field_at(std::size_t start) const {
    Field field;
    if (at(start) == '!') {
      field.length = 1;
      field.text = {TextKind::first_char, 1};
      return field;
    }
    if (at(start) == '&') {
      field.length = 1;
      field.text = {TextKind::whole, 0};
      return field;
    }
    if (at(start) == '\\') {
      std::size_t end = start + 1;
      while (at(end) == ' ') ++end;
      if (at(end) != '\\') return std::nullopt;
      field.length = end - start + 1;
      field.text = {TextKind::fixed, static_cast<int>(field.length)};
      return field;
    }
    return std::nullopt;
  }

  std::optional<Field> number_field_at(std::size_t start) const {
    NumberField number;
    std::size_t i = start;
    if (at(i) == '+' && number_starts(i + 1)) {
      number.leading_sign = true;
      ++i;
    } else if (!number_starts(i)) {
      return std::nullopt;
    }
    if (has(i, "**$")) {
      number.star_fill = number.dollar = true;
      number.whole_positions += 3;
      i += 3;
    } else if (has(i, "**")) {
      number.star_fill = true;
      number.whole_positions += 2;
      i += 2;
    } else if (has(i, "$$")) {
      number.dollar = true;
      number.whole_positions += 2;
      i += 2;
    }
    for (; at(i) == '#' || at(i) == ','; ++i) {
      ++number.whole_positions;
      if (at(i) == ',') number.commas = true;
    }
    if (at(i) == '.') {
      number.point = true;
      for (++i; at(i) == '#'; ++i) ++number.places;
    }
    if (has(i, "^^^^")) {
      number.exponent = true;
      i += 4;
    }
    if (!number.leading_sign && (at(i) == '-' || at(i) == '+')) {
      number.trailing_sign = true;
      number.trailing_plus = at(i) == '+';
      ++i;
    }
    number.width = static_cast<int>(i - start);
    Field field;
    field.length = i - start;
    field.number = number;
    return field;
  }

  std::string_view picture_;
};

std::string format_text(const TextField& field, const std::string& text) {
  switch (field.kind) {
    case TextKind::whole:
      return text;
    case TextKind::first_char:
    case TextKind::fixed:
      return fixed_width(text, static_cast<std::size_t>(field.width));
  }
  return text;
}

std::string format_field(const Field& field, const PictureArg& arg) {
  if (field.number) {
    if (const auto* single = std::get_if<float>(&arg)) {
      return format_number_field(*field.number, *single, false);
    }
    if (const auto* wide = std::get_if<double>(&arg)) {
      return format_number_field(*field.number, *wide, true);
    }
    throw RunError(kTypeMismatch, "text for a number field");
  }
  const auto* text = std::get_if<std::string>(&arg);
  if (text == nullptr) throw RunError(kTypeMismatch, "number for a text field");
  return format_text(field.text, *text);
}

}  // namespace

std::string format_picture(std::string_view picture, const std::vector<PictureArg>& args) {
  const PictureReader reader(picture);
  std::string out;
  std::size_t next_arg = 0;
  bool any_field = false;
  for (;;) {
    std::size_t i = 0;
    while (i < picture.size()) {
      if (const auto field = reader.field_at(i)) {
        // After the last value the line ends at the next field.
        if (next_arg == args.size()) return out;
        out += format_field(*field, args[next_arg++]);
        any_field = true;
        i += field->length;
      } else if (picture[i] == '_' && i + 1 < picture.size()) {
        out += picture[i + 1];  // "_" makes the next character plain text
        i += 2;
      } else {
        out += picture[i++];
      }
    }
    if (next_arg == args.size()) return out;
    // Values left over and no field to take them: the picture is unusable.
    if (!any_field) throw RunError(kIllegalFunctionCall, "picture without fields");
    // The picture is used again from its start for the values left.
  }
}

}  // namespace kv
