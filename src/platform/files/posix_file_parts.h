// The POSIX record file and text files, opened on paths already resolved by
// the file system.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/files/files.h"

namespace kv::platform {

std::unique_ptr<RecordFile> open_posix_records(const std::string& path, std::size_t record_length);
// `append` keeps the content and writes at the end; otherwise truncates.
std::unique_ptr<TextWriter> open_posix_writer(const std::string& path, bool append);
std::unique_ptr<TextReader> open_posix_reader(const std::string& path);

}  // namespace kv::platform
