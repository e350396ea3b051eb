// The name of a per-store file: data directory + file stem + "." + store
// extension. The data directory is a path prefix taken as it stands (it ends
// in "/"); the stem and the extension come from the tables and the job state
// block and must name a file inside that directory.
#pragma once

#include <string>

#include "platform/files/files.h"

namespace kv::storefiles {

// A stem or extension holding "/", "\", ".." or a NUL byte, or an empty
// stem, is RunError(64).
std::string store_file_path(const std::string& data_dir, const std::string& stem, const std::string& ext);

// A store file is a plain file in the data directory, as the jobs' store
// transaction holds it: a symbolic link, a FIFO or a device in its place is
// RunError(75) before anything writes it, so that nothing writes through a
// link to a file outside the installation. A missing file is fine.
void refuse_unplain_store_file(platform::FileSystem& fs, const std::string& path,
                               platform::PathMode mode = platform::PathMode::Suite);

}  // namespace kv::storefiles
