// The name of a per-store file: data directory + file stem + "." + store
// extension. The data directory is a path prefix taken as it stands (it ends
// in "/"); the stem and the extension come from the tables and the job state
// block and must name a file inside that directory.
#pragma once

#include <string>

namespace kv::storefiles {

// A stem or extension holding "/", "\", ".." or a NUL byte, or an empty
// stem, is RunError(64).
std::string store_file_path(const std::string& data_dir, const std::string& stem, const std::string& ext);

}  // namespace kv::storefiles
