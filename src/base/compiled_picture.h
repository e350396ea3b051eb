// A picture read once and used for many lines: a job that formats the same
// picture in a loop keeps one of these instead of reading the picture again
// for every line. It gives exactly what format_picture gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/picture.h"
#include "base/picture_field.h"

namespace kv {

class CompiledPicture {
 public:
  explicit CompiledPicture(std::string_view picture);

  std::string format(const std::vector<PictureArg>& args) const;
  // One single for the picture's number fields, as format({value}) gives it.
  std::string format(float value) const;

 private:
  // The plain text before the field ends at `literal_end` of literals_.
  struct Piece {
    std::size_t literal_end = 0;
    PictureField field;
  };

  template <typename AppendArg>
  std::string format_with(std::size_t count, const AppendArg& append_arg) const;

  std::string literals_;  // the picture's plain text, "_" escapes resolved
  std::vector<Piece> pieces_;
  std::size_t typical_size_ = 0;  // the picture's length: where the output usually ends
};

}  // namespace kv
