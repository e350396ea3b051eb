/*
 * Breaks off one chosen write operation and throws, leaving behind what an interrupted write
 * might. The count lives in the file system and is shared by the record files and writers it
 * opens, so the chosen number refers to the order of writes across all of them. Each operation
 * asks next_write_crashes once, because asking also counts. The wrappers refer back to the file
 * system, which must outlive them.
 */
#include "support/crashing_file_system.h"

namespace kv::testing {
namespace {

class CrashingRecordFile : public RecordFileWrapper {
 public:
  CrashingRecordFile(CrashingFileSystem& fs, std::unique_ptr<platform::RecordFile> inner)
      : RecordFileWrapper(std::move(inner)), fs_(fs) {}
  // Goes through write_many so that the write is counted once, by the same rule.
  void write(std::int64_t record, const char* buffer) override { write_many(record, 1, buffer); }
  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override {
    // With 5 records the first 2 are written before the crash.
    if (!fs_.next_write_crashes()) return inner().write_many(first, count, buffer);
    // Half of the records; of a single record, nothing.
    if (count / 2 > 0) inner().write_many(first, count / 2, buffer);
    fs_.crash();
  }

 private:
  CrashingFileSystem& fs_;
};

class CrashingWriter : public platform::TextWriter {
 public:
  CrashingWriter(CrashingFileSystem& fs, std::unique_ptr<platform::TextWriter> inner)
      : fs_(fs), inner_(std::move(inner)) {}
  void write(std::string_view bytes) override {
    if (!fs_.next_write_crashes()) return inner_->write(bytes);
    // Of 7 bytes the first 3 are written. The half must reach the inner writer before crash(),
    // which throws and does not return.
    inner_->write(bytes.substr(0, bytes.size() / 2));
    fs_.crash();
  }
  // A flush is passed on without being counted, so it cannot be the crash.
  void flush() override { inner_->flush(); }

 private:
  CrashingFileSystem& fs_;
  std::unique_ptr<platform::TextWriter> inner_;
};

}  // namespace

std::unique_ptr<platform::RecordFile> CrashingFileSystem::open_records(const std::string& path,
                                                                       std::size_t record_length,
                                                                       platform::PathMode mode) {
  // Opening is not counted as a write; only what is later written through the file is.
  return std::make_unique<CrashingRecordFile>(*this, inner().open_records(path, record_length, mode));
}

std::unique_ptr<platform::TextWriter> CrashingFileSystem::open_output(const std::string& path,
                                                                      platform::PathMode mode) {
  return std::make_unique<CrashingWriter>(*this, inner().open_output(path, mode));
}

std::unique_ptr<platform::TextWriter> CrashingFileSystem::open_append(const std::string& path,
                                                                      platform::PathMode mode) {
  return std::make_unique<CrashingWriter>(*this, inner().open_append(path, mode));
}

void CrashingFileSystem::replace_file(const std::string& path, std::string_view content, platform::PathMode mode) {
  // A replacement is atomic: broken off, it leaves the file as it was.
  if (next_write_crashes()) crash();
  inner().replace_file(path, content, mode);
}

void CrashingFileSystem::replace_name(const std::string& path, std::string_view content, platform::PathMode mode) {
  // The count is taken before the inner call, so a crash here leaves the inner file system
  // untouched. The same holds for remove and rename.
  if (next_write_crashes()) crash();
  inner().replace_name(path, content, mode);
}

void CrashingFileSystem::remove(const std::string& path, platform::PathMode mode) {
  if (next_write_crashes()) crash();
  inner().remove(path, mode);
}

void CrashingFileSystem::rename(const std::string& from, const std::string& to, platform::PathMode mode) {
  if (next_write_crashes()) crash();
  inner().rename(from, to, mode);
}

void CrashingFileSystem::write_synced(const std::string& path, std::string_view content, platform::PathMode mode) {
  // The counter equals the chosen number only once, so after a crash at write 3 a fourth write
  // goes through. With 0 chosen nothing crashes, as the first write already counts as 1.
  if (!next_write_crashes()) return inner().write_synced(path, content, mode);
  // The first half is itself written with a sync, so a test finds a shortened file afterwards.
  inner().write_synced(path, content.substr(0, content.size() / 2), mode);
  crash();
}

}  // namespace kv::testing
