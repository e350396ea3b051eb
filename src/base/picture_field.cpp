/*
 * Recognises the field that starts at a given place of a picture and writes a value into such a
 * field. PictureReader tries the text forms, then the number forms, and returns a PictureField
 * whose length tells how many picture characters it took; nullopt means that no field starts
 * there. The append functions choose by whether the field has a number part and leave the layout
 * of digits to append_number_field.
 */
#include "base/picture_field.h"

#include <algorithm>

#include "base/fixed_text.h"
#include "base/run_error.h"

namespace kv {

namespace {

class PictureReader {
 public:
  explicit PictureReader(std::string_view picture) : picture_(picture) {}

  char at(std::size_t i) const { return i < picture_.size() ? picture_[i] : '\0'; }
  bool has(std::size_t i, std::string_view token) const {
    // substr throws for a start beyond the end, so i is held to the size; the rest is then empty
    // and matches no token.
    return picture_.substr(std::min(i, picture_.size())).starts_with(token);
  }

  // A number field starts with "#", ".#", "**" or "$$".
  bool number_starts(std::size_t i) const {
    return at(i) == '#' || (at(i) == '.' && at(i + 1) == '#') || has(i, "**") || has(i, "$$");
  }

  std::optional<PictureField> field_at(std::size_t start) const {
    if (auto text = text_field_at(start)) return text;
    return number_field_at(start);
  }

 private:
  std::optional<PictureField> text_field_at(std::size_t start) const {
    PictureField field;
    if (at(start) == '!') {
      field.length = 1;
      field.text_kind = PictureTextKind::first_char;
      field.text_width = 1;
      return field;
    }
    if (at(start) == '&') {
      field.length = 1;
      field.text_kind = PictureTextKind::whole;
      return field;
    }
    if (at(start) == '\\') {
      std::size_t end = start + 1;
      while (at(end) == ' ') ++end;
      // Nothing but spaces may stand between the two backslashes; otherwise no field starts here.
      if (at(end) != '\\') return std::nullopt;
      field.length = end - start + 1;
      field.text_kind = PictureTextKind::fixed;
      field.text_width = static_cast<int>(field.length);
      return field;
    }
    return std::nullopt;
  }

  std::optional<PictureField> number_field_at(std::size_t start) const {
    NumberField number;
    std::size_t i = start;
    if (at(i) == '+' && number_starts(i + 1)) {
      number.leading_sign = true;
      ++i;
    } else if (!number_starts(i)) {
      return std::nullopt;
    }
    // The longest token is tried first, or "**$" would be taken as "**" and its "$" left over.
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
      // A comma counts as a position too: "#,###.##" gives 5 whole positions, 2 places and a width
      // of 8.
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
    // After a leading "+" a sign behind the digits is not part of the field and stays in the
    // picture.
    if (!number.leading_sign && (at(i) == '-' || at(i) == '+')) {
      number.trailing_sign = true;
      number.trailing_plus = at(i) == '+';
      ++i;
    }
    number.width = static_cast<int>(i - start);
    PictureField field;
    field.length = i - start;
    field.number = number;
    return field;
  }

  std::string_view picture_;
};

void append_text(std::string& out, const PictureField& field, const std::string& text) {
  // A first_char field has width 1, so fixed_width cuts the text to one character and gives a
  // space for an empty one.
  if (field.text_kind == PictureTextKind::whole) {
    out += text;
  } else {
    out += fixed_width(text, static_cast<std::size_t>(field.text_width));
  }
}

}  // namespace

std::optional<PictureField> picture_field_at(std::string_view picture, std::size_t start) {
  return PictureReader(picture).field_at(start);
}

void append_picture_field(std::string& out, const PictureField& field, const PictureArg& arg) {
  if (field.number) {
    if (const auto* single = std::get_if<float>(&arg)) {
      // The flag tells a single from a double, which limits the digits shown to 7 or 16.
      append_number_field(out, *field.number, *single, false);
      return;
    }
    if (const auto* wide = std::get_if<double>(&arg)) {
      append_number_field(out, *field.number, *wide, true);
      return;
    }
    throw RunError(kTypeMismatch, "text for a number field");
  }
  const auto* text = std::get_if<std::string>(&arg);
  if (text == nullptr) throw RunError(kTypeMismatch, "number for a text field");
  append_text(out, field, *text);
}

void append_picture_field(std::string& out, const PictureField& field, float value) {
  if (!field.number) throw RunError(kTypeMismatch, "number for a text field");
  append_number_field(out, *field.number, value, false);
}

}  // namespace kv
