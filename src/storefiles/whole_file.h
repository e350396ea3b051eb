// Whole-file reads for the phases that look at one field of every record
// of a store file before they start (the lookup tables of employee numbers,
// inventory numbers and PLU numbers, and the POS total names).
#pragma once

#include <string>
#include <vector>

#include "platform/files/files.h"
#include "storefiles/layout.h"

namespace kv::storefiles {

// The bytes of every whole record of the file, record after record. A file
// of more than `capacity` whole records is RunError(9) before anything is
// read: the caller cannot hold them, and a stray huge file must not be read
// into memory whole.
std::vector<std::string> whole_records(platform::FileSystem& fs, const std::string& path, std::size_t record_length,
                                       std::size_t capacity);

// The raw bytes of field `field` in every whole record of a layout file (at
// most `capacity` records, as above).
std::vector<std::string> field_of_every_record(platform::FileSystem& fs, const std::string& path,
                                               const FieldLayout& layout, int field, std::size_t capacity);

}  // namespace kv::storefiles
