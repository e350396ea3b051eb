#include "storefiles/store_path.h"

#include "base/run_error.h"
#include "platform/files/name_part.h"

namespace kv::storefiles {

std::string store_file_path(const std::string& data_dir, const std::string& stem, const std::string& ext) {
  if (stem.empty() || platform::unsafe_name_part(stem)) throw RunError(kBadFileName, "file stem \"" + stem + "\"");
  if (platform::unsafe_name_part(ext)) throw RunError(kBadFileName, "store extension \"" + ext + "\"");
  return data_dir + stem + "." + ext;
}

}  // namespace kv::storefiles
