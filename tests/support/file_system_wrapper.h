// Bases for the test doubles that decorate a file system: every call goes on
// to the inner one, so that a decorator (counting, crashing, killing)
// overrides only the calls it changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace kv::testing {

// Each method makes the same call on the inner file system and never goes through another method
// of this class. Overriding one call therefore leaves the others untouched: a decorator that has
// to see every change must override each changing call, not just the open ones.
class FileSystemWrapper : public platform::FileSystem {
 public:
  // Only a reference is kept, so the inner file system must outlive the wrapper.
  explicit FileSystemWrapper(platform::FileSystem& inner) : inner_(inner) {}

  // Default arguments follow the static type of the caller's object, so the default mode is
  // repeated here for calls made through a wrapper type. The mode is then handed on explicitly.
  std::string resolve(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.resolve(path, mode);
  }
  bool exists(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.exists(path, mode);
  }
  std::uint64_t size(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.size(path, mode);
  }
  // The record file comes back undecorated. To watch its reads and writes, a subclass overrides
  // this and wraps the result, for instance in a RecordFileWrapper.
  std::unique_ptr<platform::RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                     platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.open_records(path, record_length, mode);
  }
  // Later writes go straight to the returned writer and do not pass through this object; seeing
  // them takes a wrapped writer as well.
  std::unique_ptr<platform::TextWriter> open_output(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.open_output(path, mode);
  }
  std::unique_ptr<platform::TextWriter> open_append(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.open_append(path, mode);
  }
  std::unique_ptr<platform::TextReader> open_input(const std::string& path,
                                                   platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.open_input(path, mode);
  }
  std::optional<std::string> read_file(const std::string& path,
                                       platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.read_file(path, mode);
  }
  // Reaches the inner file system as one call, so overriding open_output() does not catch content
  // replaced this way.
  void replace_file(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.replace_file(path, content, mode);
  }
  void replace_name(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.replace_name(path, content, mode);
  }
  void remove(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.remove(path, mode);
  }
  void rename(const std::string& from, const std::string& to,
              platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.rename(from, to, mode);
  }
  void write_synced(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.write_synced(path, content, mode);
  }
  void sync_directory(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.sync_directory(path, mode);
  }

 protected:
  // Gives a non-const reference from a const method: the wrapper's constness does not extend to
  // the files behind it.
  platform::FileSystem& inner() const { return inner_; }

 private:
  platform::FileSystem& inner_;
};

// The same for the record files such a decorator hands out.
class RecordFileWrapper : public platform::RecordFile {
 public:
  // Takes ownership, so the inner file goes when the wrapper goes. It must not be null, as the
  // methods use it unchecked.
  explicit RecordFileWrapper(std::unique_ptr<platform::RecordFile> inner) : inner_(std::move(inner)) {}

  std::size_t record_length() const override { return inner_->record_length(); }
  std::uint64_t length() override { return inner_->length(); }
  void read(std::int64_t record, char* buffer) override { inner_->read(record, buffer); }
  void write(std::int64_t record, const char* buffer) override { inner_->write(record, buffer); }
  // Passed on as one bulk call, not as a loop over read(), so an override of read() alone misses
  // these records.
  void read_many(std::int64_t first, std::int64_t count, char* buffer) override {
    inner_->read_many(first, count, buffer);
  }
  // Ten records written from record 5 arrive as one write_many() and no write(), so a decorator of
  // writes overrides both.
  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override {
    inner_->write_many(first, count, buffer);
  }

 protected:
  platform::RecordFile& inner() const { return *inner_; }

 private:
  std::unique_ptr<platform::RecordFile> inner_;
};

}  // namespace kv::testing
