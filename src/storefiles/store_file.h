// One of the four shared store files opened through its layout table: whole
// records are read into and written from the current record, whose fields
// are addressed by field number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/files.h"
#include "storefiles/layout.h"

namespace kv::storefiles {

// Field f of the current record as it lies in the record.
struct FieldBytes {
  FieldType type = FieldType::None;
  std::string_view bytes;  // empty for an undescribed field
};

class StoreFile {
 public:
  // The file must have been opened with the layout's record length. The
  // current record starts as zero bytes.
  StoreFile(FieldLayout layout, std::unique_ptr<platform::RecordFile> file);

  const FieldLayout& layout() const { return layout_; }
  // Whole records in the file.
  std::int64_t record_count();

  // Record n (from 1) into the current record; a record past the end reads
  // as zero bytes. A record number below 1 is RunError(63).
  void read(std::int64_t record);
  // The current record to record n (from 1); a write past the end extends
  // the file. A record number below 1 is RunError(63).
  void write(std::int64_t record);

  // Sets every byte of the current record to zero.
  void clear();
  const std::string& record() const { return record_; }

  FieldBytes field(int number) const;

  // Typed access by the field's type code. Using a field as a type it does
  // not have (an undescribed field included) is RunError(13).
  //
  // A and N fields: the text as stored, full width.
  std::string text(int number) const;
  // A and N fields: left-justified, padded with spaces, cut to the width.
  void set_text(int number, std::string_view value);
  // I, S and D fields.
  double number(int number) const;
  // I: rounded to a whole number, halves to even, outside -32768..32767 is
  // RunError(6). S: rounded to a single, outside its range RunError(6).
  void set_number(int number, double value);

  std::int16_t integer(int number) const;
  void set_integer(int number, std::int16_t value);
  float single(int number) const;
  void set_single(int number, float value);
  double double_number(int number) const;
  void set_double_number(int number, double value);

 private:
  // The field's bytes in the current record after checking its type.
  char* bytes_of(int number, FieldType expected);
  const char* bytes_of(int number, FieldType expected) const;

  FieldLayout layout_;
  std::unique_ptr<platform::RecordFile> file_;
  std::string record_;
};

// Select file k (1-4): opens data directory + stem + "." + store extension
// with the table's record length (created empty when it is missing). A file
// number outside 1-4 is RunError(5); a bad stem or extension RunError(64).
StoreFile select_store_file(platform::FileSystem& fs, int file_number, const std::string& data_dir,
                            const std::string& store_ext);

}  // namespace kv::storefiles
