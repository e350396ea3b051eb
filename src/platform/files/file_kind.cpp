#include "platform/files/file_kind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace kv::platform {

FileKind file_kind(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileKind::Missing;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISDIR(st.st_mode)) return FileKind::Directory;
  return FileKind::Other;
}

std::string current_directory() {
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof buffer)) return "./";
  std::string out = buffer;
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

}  // namespace kv::platform
