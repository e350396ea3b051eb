/*
 * Counts the changing calls made on a file system and throws ProcessKilled at a chosen one, before
 * it reaches the inner files. The record files and writers it hands out ask the same
 * before_write(), so they share one count and one killed state. Counted writes tried after the
 * kill are dropped, which keeps cleanup code that runs during unwinding from altering the disk the
 * test goes on to examine.
 */
#include "support/killing_file_system.h"

#include <algorithm>

namespace kv::testing {
namespace {

// A write_many() counts as one write however many records it holds, so a kill drops the whole
// batch and never splits it.
class KillingRecordFile : public RecordFileWrapper {
 public:
  KillingRecordFile(KillingFileSystem& fs, std::string path, std::unique_ptr<platform::RecordFile> inner)
      : RecordFileWrapper(std::move(inner)), fs_(fs), path_(std::move(path)) {}
  void write(std::int64_t record, const char* buffer) override {
    if (fs_.before_write(path_)) inner().write(record, buffer);
  }
  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override {
    if (fs_.before_write(path_)) inner().write_many(first, count, buffer);
  }

 private:
  KillingFileSystem& fs_;
  std::string path_;
};

// A record file opened after the kill: it reads as empty and keeps nothing.
class GoneRecordFile : public platform::RecordFile {
 public:
  explicit GoneRecordFile(std::size_t record_length) : record_length_(record_length) {}
  std::size_t record_length() const override { return record_length_; }
  std::uint64_t length() override { return 0; }
  void read(std::int64_t, char* buffer) override { std::fill(buffer, buffer + record_length_, '\0'); }
  void write(std::int64_t, const char*) override {}
  void read_many(std::int64_t, std::int64_t count, char* buffer) override {
    // The buffer must hold count whole records: 3 records of 128 bytes clear 384 bytes.
    std::fill(buffer, buffer + count * record_length_, '\0');
  }
  void write_many(std::int64_t, std::int64_t, const char*) override {}

 private:
  std::size_t record_length_;
};

class KillingWriter : public platform::TextWriter {
 public:
  KillingWriter(KillingFileSystem& fs, std::string path, std::unique_ptr<platform::TextWriter> inner)
      : fs_(fs), path_(std::move(path)), inner_(std::move(inner)) {}
  void write(std::string_view bytes) override {
    if (fs_.before_write(path_) && inner_) inner_->write(bytes);
  }
  void flush() override {
    // A flush is not counted as a write, but after the kill it is held back from the inner writer.
    if (inner_ && !fs_.killed()) inner_->flush();
  }

 private:
  KillingFileSystem& fs_;
  std::string path_;
  std::unique_ptr<platform::TextWriter> inner_;  // null once the process is gone
};

}  // namespace

// Returns true when the caller may go on and false when the kill has already happened. The path is
// logged before the check, so the log includes the killed write.
bool KillingFileSystem::before_write(const std::string& path) {
  if (killed_) return false;
  writes_.push_back(path);
  // Counting starts at 1: with kill_at_ 3, two writes go through and the third throws. With 0
  // nothing matches, which leaves a plain counter.
  if (static_cast<std::int64_t>(writes_.size()) == kill_at_) {
    // Set before the throw, so that a write made by a destructor during unwinding gets false
    // instead of a second exception.
    killed_ = true;
    throw ProcessKilled{path};
  }
  return true;
}

std::unique_ptr<platform::RecordFile> KillingFileSystem::open_records(const std::string& path,
                                                                      std::size_t record_length,
                                                                      platform::PathMode mode) {
  // Opening a missing file creates it: that is a write too.
  if (!inner().exists(path, mode) && !before_write(path)) {
    return std::make_unique<GoneRecordFile>(record_length);
  }
  // A file that exists is opened even after the kill; its writes are then dropped by the handle.
  return std::make_unique<KillingRecordFile>(*this, path, inner().open_records(path, record_length, mode));
}

std::unique_ptr<platform::TextWriter> KillingFileSystem::open_output(const std::string& path, platform::PathMode mode) {
  // Opening for output counts by itself, so an open followed by one write() gives two points to
  // kill at.
  if (!before_write(path)) return std::make_unique<KillingWriter>(*this, path, nullptr);
  return std::make_unique<KillingWriter>(*this, path, inner().open_output(path, mode));
}

std::unique_ptr<platform::TextWriter> KillingFileSystem::open_append(const std::string& path, platform::PathMode mode) {
  // The order of the tests matters: before_write() runs only for a missing file, so appending to
  // an existing one costs no count on opening.
  if (!inner().exists(path, mode) && !before_write(path)) {
    return std::make_unique<KillingWriter>(*this, path, nullptr);
  }
  return std::make_unique<KillingWriter>(*this, path, inner().open_append(path, mode));
}

void KillingFileSystem::replace_file(const std::string& path, std::string_view content, platform::PathMode mode) {
  if (before_write(path)) inner().replace_file(path, content, mode);
}

void KillingFileSystem::replace_name(const std::string& path, std::string_view content, platform::PathMode mode) {
  if (before_write(path)) inner().replace_name(path, content, mode);
}

void KillingFileSystem::remove(const std::string& path, platform::PathMode mode) {
  if (before_write(path)) inner().remove(path, mode);
}

void KillingFileSystem::rename(const std::string& from, const std::string& to, platform::PathMode mode) {
  // Logged under the old name only; the new name does not appear in the log for this call.
  if (before_write(from)) inner().rename(from, to, mode);
}

}  // namespace kv::testing
