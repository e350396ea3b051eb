/*
 * Joins the parts of a store file's name into a path and checks what stands at such a path. The
 * first function works on the strings alone; the second asks the file system and throws for a link
 * or a special file.
 */
#include "storefiles/store_path.h"

#include "base/run_error.h"
#include "platform/files/name_part.h"

namespace kv::storefiles {

std::string store_file_path(const std::string& data_dir, const std::string& stem, const std::string& ext) {
  if (stem.empty() || platform::unsafe_name_part(stem)) throw RunError(kBadFileName, "file stem \"" + stem + "\"");
  if (platform::unsafe_name_part(ext)) throw RunError(kBadFileName, "store extension \"" + ext + "\"");
  // No separator is added after the directory: "data/", "DAT005" and "005" give "data/DAT005.005".
  return data_dir + stem + "." + ext;
}

void refuse_unplain_store_file(platform::FileSystem& fs, const std::string& path, platform::PathMode mode) {
  switch (fs.kind(path, mode)) {
    case platform::FileSystem::Kind::Link:
      // The message gives the resolved name, so that it shows the file as it was found.
      throw RunError(kPathFileAccessError, fs.resolve(path, mode) +
                                               " is a symbolic link: a store file must be a plain file in the data "
                                               "directory (put the file itself in place of the link)");
    case platform::FileSystem::Kind::Other:
      throw RunError(kPathFileAccessError, fs.resolve(path, mode) + " is not a regular file");
    case platform::FileSystem::Kind::Missing:
    case platform::FileSystem::Kind::Regular:
      break;
  }
}

}  // namespace kv::storefiles
