// A store file of fixed-length records, each read and written whole through
// the file's codec. The codec names one record's value and its bytes:
//
//   struct PosCodec {
//     using Value = PosTotal;
//     static constexpr std::size_t kLength = 32;
//     static Value decode(const char* record);
//     static void encode(const Value& value, char* record);  // all kLength bytes
//   };
//
// Record numbers start at 1; a number below 1 is RunError(63) whatever the
// file underneath does. A read past the end decodes zero bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "platform/files/files.h"

namespace kv::storefiles {

template <class RecordCodec>
class RecordFile {
 public:
  using Codec = RecordCodec;
  using Value = typename Codec::Value;
  static constexpr std::size_t kLength = Codec::kLength;
  using Bytes = std::array<char, kLength>;

  // Opens (creating it empty when missing) the file at `path`.
  RecordFile(platform::FileSystem& fs, const std::string& path) : RecordFile(fs.open_records(path, kLength)) {}
  explicit RecordFile(std::unique_ptr<platform::RecordFile> file) : owned_(std::move(file)), file_(*owned_) {
    check_length();
  }
  // A file the caller keeps open.
  explicit RecordFile(platform::RecordFile& file) : file_(file) { check_length(); }

  std::int64_t record_count() { return file_.record_count(); }

  Value read(std::int64_t record) {
    Bytes bytes{};
    read_bytes(record, bytes);
    return Codec::decode(bytes.data());
  }

  void write(std::int64_t record, const Value& value) {
    Bytes bytes{};
    Codec::encode(value, bytes.data());
    write_bytes(record, bytes);
  }

 protected:
  void read_bytes(std::int64_t record, Bytes& bytes) {
    check_record(record);
    file_.read(record, bytes.data());
  }
  void write_bytes(std::int64_t record, const Bytes& bytes) {
    check_record(record);
    file_.write(record, bytes.data());
  }

  // Changes part of a record: its bytes as they are, altered by `change`,
  // written back.
  template <class Change>
  void rewrite(std::int64_t record, Change&& change) {
    Bytes bytes{};
    read_bytes(record, bytes);
    change(bytes.data());
    write_bytes(record, bytes);
  }

  // Records 1 to values.size() in one write.
  void write_from_start(const std::vector<Value>& values) {
    std::vector<char> all(values.size() * kLength);
    for (std::size_t i = 0; i < values.size(); ++i) Codec::encode(values[i], all.data() + i * kLength);
    file_.write_many(1, static_cast<std::int64_t>(values.size()), all.data());
  }

  // Every whole record's bytes, in one read.
  std::vector<char> read_all_bytes() {
    const std::int64_t count = record_count();
    std::vector<char> all(static_cast<std::size_t>(count) * kLength);
    if (count > 0) file_.read_many(1, count, all.data());
    return all;
  }

 private:
  void check_length() const {
    if (file_.record_length() != kLength) throw std::logic_error("record file opened with another record length");
  }
  static void check_record(std::int64_t record) {
    if (record < 1) throw RunError(kBadRecordNumber, "record " + std::to_string(record));
  }

  std::unique_ptr<platform::RecordFile> owned_;
  platform::RecordFile& file_;
};

}  // namespace kv::storefiles
