/*
 * Builds the one-line explanation of a failure and passes it to the job's diagnostics.
 * report_failure takes the block, the error and the port name from the job; failure_cause joins
 * store, error number, line and detail, leaving out the parts that are not set, and closes with
 * advice. The advice carried by the error itself comes first, and advice_for fills in by error
 * number when there is none.
 */
#include "frame/failure_report.h"

namespace kv {

// A plain lookup that failure_cause does not use: its sentence carries the number and the error's
// own detail instead. An unknown number gives empty text, so a caller has to allow for that.
std::string error_text(int error_number) {
  switch (error_number) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kSubscriptOutOfRange:
      return "Subscript out of range";
    case kDivisionByZero:
      return "Division by zero";
    case kTypeMismatch:
      return "Type mismatch";
    case kStringTooLong:
      return "String too long";
    case kDeviceTimeout:
      return "Device timeout";
    case kDeviceFault:
      return "Device fault";
    case kOutOfPaper:
      return "Out of paper";
    case kBadFileNumber:
      return "Bad file number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDeviceIoError:
      return "Device I/O error";
    case kFileAlreadyExists:
      return "File already exists";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end";
    case kBadRecordNumber:
      return "Bad record number";
    case kBadFileName:
      return "Bad file name";
    case kTooManyFiles:
      return "Too many files";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kCommBufferOverflow:
      return "Communication buffer overflow";
    case kPermissionDenied:
      return "Permission denied";
    case kDiskNotReady:
      return "Disk not ready";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    default:
      return "";
  }
}

// Unlike error_text this gives a sentence for every number: those without a case, such as
// kOutOfPaper or kInputPastEnd, get the pointer to KVDELOG at the end.
std::string advice_for(int error_number, const std::string& port_name) {
  switch (error_number) {
    case kFileNotFound:
      return "Check that the file is in the data directory named in the block (data_dir) and that the jobs "
             "before this one made it.";
    case kPathNotFound:
      return "Check that the data directory named in the block (data_dir) exists.";
    case kPermissionDenied:
      return "Check that the user who runs the suite may read and write the file and its directory.";
    case kDiskFull:
      return "Free space on the disk that holds the data directory, then run the job again.";
    case kDeviceUnavailable:
      // With no port name the text reads "Check the port setting (KV_COM1 or KV_COM2), ...";
      // otherwise the given name stands in the brackets.
      return "Check the port setting (" + (port_name.empty() ? std::string("KV_COM1 or KV_COM2") : port_name) +
             "), that the device or terminal server is there, and that no other program is using the port.";
    case kDeviceIoError:
    case kDeviceTimeout:
    case kDeviceFault:
    case kCommBufferOverflow:
      return "Check the cable, the modem or the terminal server, then poll the store again.";
    case kPathFileAccessError:
      return "Check that the path names a plain file the suite may write, not a directory or a device.";
    case kBadFileName:
      return "Check the store extension and the directory names in the block.";
    case kTooManyFiles:
      return "Raise the limit of open files for the user who runs the suite.";
    case kOutOfMemory:
      return "A file or table is larger than the suite can hold; check the store's files.";
    case kIllegalFunctionCall:
    case kOverflow:
    case kSubscriptOutOfRange:
    case kBadRecordNumber:
    case kTypeMismatch:
      return "A value the job read is outside what it can take; check the store's files and the block.";
    case 0:  // a job's own failure, not a run-time error
      return "The job's own log (for a poll, KVDCOMX in the data directory) shows how far it came.";
    default:
      return "See the error log KVDELOG in the directory the job ran in and the job's documentation.";
  }
}

std::string failure_cause(const Block& block, const RunError& error, int line, const std::string& port_name) {
  std::string text;
  // The range is tested before the conversion to int, so a store number outside 1 to 32 is neither
  // converted nor named, and the text starts with the error.
  if (block.store_number >= 1 && block.store_number <= 32) {
    const int store = static_cast<int>(block.store_number);
    text = "store " + std::to_string(store);
    if (!block.store_ext.empty()) text += " (ext " + block.store_ext + ")";
    text += ": ";
  }
  if (error.number() != 0) text += "error " + std::to_string(error.number());
  if (line > 0) text += " at line " + std::to_string(line);
  const std::string& what = error.detail();
  // The colon is needed only when a number or a line stands before the detail; without either, the
  // detail follows the store directly.
  if (!what.empty()) text += (error.number() != 0 || line > 0 ? ": " : "") + what;
  return text + ". " + (error.advice().empty() ? advice_for(error.number(), port_name) : error.advice());
}

void report_failure(Job& job, const RunError& error, int line) {
  // A job without diagnostics says nothing here; the records errhand writes do not depend on it.
  if (auto* diagnostics = job.env().diagnostics)
    diagnostics->failure(failure_cause(job.block(), error, line, job.env().port_name));
}

}  // namespace kv
