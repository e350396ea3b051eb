/*
 * Keeps one record in memory and turns its bytes into typed field values and back. read() fills
 * that buffer from the file, the getters decode and the setters encode at the offsets the layout
 * gives, and write() puts the whole buffer back. A setter changes memory alone, so its value
 * reaches the file with the next write(). To change one field of a stored record, read that record
 * first: write() stores the full buffer, with whatever an earlier record left in the other fields.
 */
#include "storefiles/store_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/fixed_text.h"
#include "base/numeric.h"
#include "base/run_error.h"
#include "storefiles/mbf.h"
#include "storefiles/store_path.h"

namespace kv::storefiles {
namespace {

const std::uint8_t* as_bytes(const char* p) { return reinterpret_cast<const std::uint8_t*>(p); }

// Copies as many bytes as the encoding has, whatever the layout says, so a numeric field's slice
// must have that width. memcpy also spares the field from having to be aligned.
template <std::size_t N>
void put(char* at, const std::array<std::uint8_t, N>& bytes) {
  std::memcpy(at, bytes.data(), N);
}

bool is_text(FieldType type) { return type == FieldType::Text || type == FieldType::NumberText; }

// Runs before the file is asked, so a bad number leaves the current record and the file as they
// were.
void check_record_number(std::int64_t record) {
  if (record < 1) throw RunError(kBadRecordNumber, "record " + std::to_string(record));
}

}  // namespace

// record_ is sized from the member layout_, since the parameter has been moved from by then. This
// needs layout_ to be declared before record_ in the class.
StoreFile::StoreFile(FieldLayout layout, std::unique_ptr<platform::RecordFile> file)
    : layout_(std::move(layout)), file_(std::move(file)), record_(layout_.record_length(), '\0') {
  // read() and write() hand the file a bare pointer to record_, so a file with longer records
  // would run past its end.
  if (!file_ || file_->record_length() != layout_.record_length()) {
    throw std::logic_error("store file opened with another record length than its layout");
  }
}

std::int64_t StoreFile::record_count() { return file_->record_count(); }

void StoreFile::read(std::int64_t record) {
  check_record_number(record);
  file_->read(record, record_.data());
}

void StoreFile::write(std::int64_t record) {
  check_record_number(record);
  file_->write(record, record_.data());
}

void StoreFile::clear() { std::fill(record_.begin(), record_.end(), '\0'); }

FieldBytes StoreFile::field(int number) const {
  const FieldType type = layout_.type(number);
  const FieldSlice slice = layout_.slice(number);
  // A view into record_, not a copy: a later read(), clear() or setter changes what it shows.
  return {type, std::string_view(record_).substr(slice.offset, slice.length)};
}

const char* StoreFile::bytes_of(int number, FieldType expected) const {
  const FieldType type = layout_.type(number);
  // Asking for Text accepts both text types, while a number must match exactly: a Single read as
  // Double is refused, since its bytes have another width and form.
  const bool matches = expected == FieldType::Text ? is_text(type) : type == expected;
  if (!matches) throw RunError(kTypeMismatch, "field " + std::to_string(number));
  return record_.data() + layout_.slice(number).offset;
}

// as_const picks the const overload, without which this would call itself for ever. Casting the
// const away is sound because this object is not const.
char* StoreFile::bytes_of(int number, FieldType expected) {
  return const_cast<char*>(std::as_const(*this).bytes_of(number, expected));
}

// The length is given, so zero bytes are kept: a cleared field ten wide gives ten zero bytes, not
// an empty string.
std::string StoreFile::text(int number) const {
  const char* at = bytes_of(number, FieldType::Text);
  return std::string(at, layout_.slice(number).length);
}

void StoreFile::set_text(int number, std::string_view value) {
  char* at = bytes_of(number, FieldType::Text);
  put_fixed(at, layout_.slice(number).length, value);
}

// Integers and singles widen to double without loss.
double StoreFile::number(int number) const {
  switch (layout_.type(number)) {
    case FieldType::Integer:
      return integer(number);
    case FieldType::Single:
      return single(number);
    case FieldType::Double:
      return double_number(number);
    default:
      throw RunError(kTypeMismatch, "field " + std::to_string(number));
  }
}

// The value is converted before the setter runs, so one out of range throws with the record
// unchanged. In an integer field 2.5 is stored as 2 and 3.5 as 4.
void StoreFile::set_number(int number, double value) {
  switch (layout_.type(number)) {
    case FieldType::Integer:
      return set_integer(number, kv::to_integer(value));
    case FieldType::Single:
      return set_single(number, kv::to_single(value));
    case FieldType::Double:
      return set_double_number(number, value);
    default:
      throw RunError(kTypeMismatch, "field " + std::to_string(number));
  }
}

std::int16_t StoreFile::integer(int number) const {
  return mbf::to_integer(as_bytes(bytes_of(number, FieldType::Integer)));
}

void StoreFile::set_integer(int number, std::int16_t value) {
  put(bytes_of(number, FieldType::Integer), mbf::from_integer(value));
}

float StoreFile::single(int number) const { return mbf::to_single(as_bytes(bytes_of(number, FieldType::Single))); }

void StoreFile::set_single(int number, float value) {
  put(bytes_of(number, FieldType::Single), mbf::from_single(value));
}

double StoreFile::double_number(int number) const {
  return mbf::to_double(as_bytes(bytes_of(number, FieldType::Double)));
}

void StoreFile::set_double_number(int number, double value) {
  put(bytes_of(number, FieldType::Double), mbf::from_double(value));
}

StoreFile select_store_file(platform::FileSystem& fs, int file_number, const std::string& data_dir,
                            const std::string& store_ext) {
  // The layout comes first because it gives both the stem and the record length; both are used
  // before it is moved into the StoreFile.
  FieldLayout layout = FieldLayout::load(file_number);
  const std::string path = store_file_path(data_dir, std::string(layout.table().stem), store_ext);
  auto file = fs.open_records(path, layout.record_length());
  return StoreFile(std::move(layout), std::move(file));
}

}  // namespace kv::storefiles
