#include "storefiles/store_path.h"

#include <string_view>

#include "base/run_error.h"

namespace kv::storefiles {
namespace {

// A name part that could leave the data directory or be cut short by the
// operating system.
bool unsafe_part(std::string_view part) {
  return part.find('/') != std::string_view::npos || part.find('\\') != std::string_view::npos ||
         part.find("..") != std::string_view::npos || part.find('\0') != std::string_view::npos;
}

}  // namespace

std::string store_file_path(const std::string& data_dir, const std::string& stem, const std::string& ext) {
  if (stem.empty() || unsafe_part(stem)) throw RunError(kBadFileName, "file stem \"" + stem + "\"");
  if (unsafe_part(ext)) throw RunError(kBadFileName, "store extension \"" + ext + "\"");
  return data_dir + stem + "." + ext;
}

}  // namespace kv::storefiles
