#include "base/compiled_picture.h"

#include "base/run_error.h"

namespace kv {

CompiledPicture::CompiledPicture(std::string_view picture) : typical_size_(picture.size()) {
  std::size_t i = 0;
  while (i < picture.size()) {
    if (const auto field = picture_field_at(picture, i)) {
      pieces_.push_back({literals_.size(), *field});
      i += field->length;
    } else if (picture[i] == '_' && i + 1 < picture.size()) {
      literals_ += picture[i + 1];  // "_" makes the next character plain text
      i += 2;
    } else {
      literals_ += picture[i++];
    }
  }
}

template <typename AppendArg>
std::string CompiledPicture::format_with(std::size_t count, const AppendArg& append_arg) const {
  std::string out;
  out.reserve(typical_size_);
  std::size_t next_arg = 0;
  for (;;) {
    std::size_t literal = 0;
    for (const Piece& piece : pieces_) {
      out.append(literals_, literal, piece.literal_end - literal);
      literal = piece.literal_end;
      // After the last value the line ends at the next field.
      if (next_arg == count) return out;
      append_arg(out, piece.field, next_arg++);
    }
    out.append(literals_, literal);
    if (next_arg == count) return out;
    // Values left over and no field to take them: the picture is unusable.
    if (pieces_.empty()) throw RunError(kIllegalFunctionCall, "picture without fields");
    // The picture is used again from its start for the values left.
  }
}

std::string CompiledPicture::format(const std::vector<PictureArg>& args) const {
  return format_with(args.size(), [&](std::string& out, const PictureField& field, std::size_t i) {
    append_picture_field(out, field, args[i]);
  });
}

std::string CompiledPicture::format(float value) const {
  return format_with(
      1, [&](std::string& out, const PictureField& field, std::size_t) { append_picture_field(out, field, value); });
}

}  // namespace kv
