/*
 * Compiles the picture anew on each call, then formats the values.
 */
#include "base/picture.h"

#include "base/compiled_picture.h"

namespace kv {

std::string format_picture(std::string_view picture, const std::vector<PictureArg>& args) {
  return CompiledPicture(picture).format(args);
}

}  // namespace kv
