// Run-time errors of the suite, numbered as the classic BASIC run-time errors
// that the error log and every job's trap speak of.
#pragma once

#include <stdexcept>
#include <string>

namespace kv {

enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kStringTooLong = 15,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kCommBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A run-time failure: thrown by the platform layer and the helpers, caught by
// the job's one trap (kv::Job::stmt in frame/job.h), which decides to resume, retry or leave.
class RunError : public std::runtime_error {
 public:
  explicit RunError(int number, std::string detail = {})
      : std::runtime_error("error " + std::to_string(number) + (detail.empty() ? "" : ": " + detail)),
        number_(number),
        detail_(std::move(detail)) {}
  // With what to do about this failure in particular, where the advice for
  // its number would mislead (a store another job holds is no matter of
  // file permissions).
  RunError(int number, std::string detail, std::string advice) : RunError(number, std::move(detail)) {
    advice_ = std::move(advice);
  }
  int number() const { return number_; }
  const std::string& detail() const { return detail_; }
  const std::string& advice() const { return advice_; }

 private:
  int number_;
  std::string detail_;
  std::string advice_;
};

}  // namespace kv
