// Whole-file reads for the phases that look at one field of every record
// of a store file before they start (the lookup tables of employee numbers,
// inventory numbers and PLU numbers, and the POS total names).
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "storefiles/layout.h"

namespace kv::storefiles {

// The bytes of every whole record of the file, record after record.
std::vector<std::string> whole_records(platform::FileSystem& fs, const std::string& path, std::size_t record_length);

// The raw bytes of field `field` in every whole record of a layout file.
std::vector<std::string> field_of_every_record(platform::FileSystem& fs, const std::string& path,
                                               const FieldLayout& layout, int field);

}  // namespace kv::storefiles
