#include "base/picture.h"

#include "base/picture_field.h"
#include "base/run_error.h"

namespace kv {

std::string format_picture(std::string_view picture, const std::vector<PictureArg>& args) {
  std::string out;
  std::size_t next_arg = 0;
  bool any_field = false;
  for (;;) {
    std::size_t i = 0;
    while (i < picture.size()) {
      if (const auto field = picture_field_at(picture, i)) {
        // After the last value the line ends at the next field.
        if (next_arg == args.size()) return out;
        append_picture_field(out, *field, args[next_arg++]);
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
