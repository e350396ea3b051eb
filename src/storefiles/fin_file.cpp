#include "storefiles/fin_file.h"

namespace kv::storefiles {

FinFile::FinFile(platform::FileSystem& fs, const std::string& path) : file_(fs.open_records(path, kFinRecordLength)) {}

std::int64_t FinFile::record_count() { return file_->record_count(); }

FinRecord FinFile::read(std::int64_t record) {
  FinRecord::Bytes bytes;
  file_->read(record, bytes.data());
  return FinRecord(bytes);
}

void FinFile::write(std::int64_t record, const FinRecord& data) { file_->write(record, data.data()); }

}  // namespace kv::storefiles
