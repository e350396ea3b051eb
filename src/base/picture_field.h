// One field of a picture, as the picture format reads it, and the text a
// value takes in it. Shared by the one-shot format and the compiled picture.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/picture.h"
#include "base/picture_number.h"

namespace kv {

enum class PictureTextKind { first_char, whole, fixed };

struct PictureField {
  std::size_t length = 0;  // characters of the picture it takes
  std::optional<NumberField> number;
  PictureTextKind text_kind = PictureTextKind::whole;
  int text_width = 0;
};

// The field starting at `start` of the picture, if one starts there.
std::optional<PictureField> picture_field_at(std::string_view picture, std::size_t start);

// Appends the value's text in the field; a text for a number field or a
// number for a text field is a type mismatch.
void append_picture_field(std::string& out, const PictureField& field, const PictureArg& arg);
void append_picture_field(std::string& out, const PictureField& field, float value);

}  // namespace kv
