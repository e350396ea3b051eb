#include "storefiles/whole_file.h"

#include "base/run_error.h"

namespace kv::storefiles {

std::vector<std::string> whole_records(platform::FileSystem& fs, const std::string& path, std::size_t record_length,
                                       std::size_t capacity) {
  if (fs.size(path) / record_length > capacity) {
    throw RunError(kSubscriptOutOfRange, path + " holds more than " + std::to_string(capacity) + " records");
  }
  const std::string bytes = fs.read_file(path).value_or(std::string());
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
  std::vector<std::string> fields;
  for (const auto& record : whole_records(fs, path, layout.record_length(), capacity)) {
    fields.push_back(record.substr(slice.offset, slice.length));
  }
  return fields;
}

}  // namespace kv::storefiles
