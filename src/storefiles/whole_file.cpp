/*
 * Reads a store file into memory in one go and cuts it into whole records, or into one field of
 * each. Both public functions get their bytes from bytes_within, which holds the file's size
 * against the capacity before it reads. A partial record at the end is neither counted nor
 * returned.
 */
#include "storefiles/whole_file.h"

#include <algorithm>

#include "base/run_error.h"

namespace kv::storefiles {

namespace {

std::string bytes_within(platform::FileSystem& fs, const std::string& path, std::size_t record_length,
                         std::size_t capacity) {
  // The record length divides the size, so it must not be 0.
  if (fs.size(path) / record_length > capacity) {
    throw RunError(kSubscriptOutOfRange, path + " holds more than " + std::to_string(capacity) + " records");
  }
  // When read_file yields nothing the text is empty, and the callers return no records.
  return fs.read_file(path).value_or(std::string());
}

}  // namespace

std::vector<std::string> whole_records(platform::FileSystem& fs, const std::string& path, std::size_t record_length,
                                       std::size_t capacity) {
  const std::string bytes = bytes_within(fs, path, record_length, capacity);
  std::vector<std::string> records;
  records.reserve(bytes.size() / record_length);
  for (std::size_t at = 0; at + record_length <= bytes.size(); at += record_length) {
    records.push_back(bytes.substr(at, record_length));
  }
  return records;
}

std::vector<std::string> field_of_every_record(platform::FileSystem& fs, const std::string& path,
                                               const storefiles::FieldLayout& layout, int field, std::size_t capacity) {
  const storefiles::FieldSlice slice = layout.slice(field);
  const std::size_t record_length = layout.record_length();
  const std::string bytes = bytes_within(fs, path, record_length, capacity);
  // The field's bytes straight from the file, within its record.
  const std::size_t offset = std::min<std::size_t>(slice.offset, record_length);
  // With 10-byte records, a slice at offset 8 of length 5 is cut to 2 bytes, so that it does not
  // run into the next record.
  const std::size_t length = std::min<std::size_t>(slice.length, record_length - offset);
  std::vector<std::string> fields;
  fields.reserve(bytes.size() / record_length);
  for (std::size_t at = 0; at + record_length <= bytes.size(); at += record_length) {
    fields.emplace_back(bytes, at + offset, length);
  }
  return fields;
}

}  // namespace kv::storefiles
