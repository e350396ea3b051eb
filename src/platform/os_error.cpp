/*
 * Translates errno values into the suite's error numbers and throws them as RunError, with a
 * detail that joins the caller's text and the system's message.
 */
#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

#include "base/run_error.h"

namespace kv::platform {

int error_number_for_errno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return kPathFileAccessError;
    case EEXIST:
      return kFileAlreadyExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
      return kBadFileName;
    case EIO:
      return kDeviceIoError;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ENOMEM:
      return kOutOfMemory;
    // An errno not listed above counts as a path or file access error, so each failure still gets
    // a number; ELOOP, for instance, ends here.
    default:
      return kPathFileAccessError;
  }
}

void throw_os_error(int err, const std::string& what) {
  throw RunError(error_number_for_errno(err), what + ": " + std::strerror(err));
}

}  // namespace kv::platform
