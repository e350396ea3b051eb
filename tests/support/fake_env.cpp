/*
 * Sets up one test's surroundings: a fresh temporary directory, a real file system, and an env
 * whose raw pointers lead to members of the same object, so env is usable only while its FakeEnv
 * lives. The file helpers work on the real directory whatever env.fs points at. On destruction the
 * working directory is put back before the tree is removed.
 */
#include "support/fake_env.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/console/screen.h"

namespace kv::testing {
namespace {

std::string make_temp_dir() {
  std::string base = (std::filesystem::temp_directory_path() / "kvtest.XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so base has to be a writable buffer and
  // is read again afterwards.
  if (!::mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  return base + "/";
}

}  // namespace

FakeEnv::FakeEnv() : dir_(make_temp_dir()), files_(platform::make_posix_file_system()) {
  env.fs = files_.get();
  env.clock = &clock;
  env.screen = &screen;
  env.keyboard = &keys;
  env.printer = &printer;
  env.speaker = &speaker;
  env.launcher = &launcher;
  env.serial = &serial;
  env.diagnostics = &diagnostics;
  env.locks = &locks;
  env.block_path = dir_ + "KVBLOCK";
}

FakeEnv::~FakeEnv() {
  if (!old_cwd_.empty()) {
    if (::chdir(old_cwd_.c_str()) != 0) {
      // Nothing sensible to do in a destructor; the next test notices.
    }
  }
  // KV_KEEP_TEST_DIRS=1 leaves the directories for a look after a failure.
  if (const char* keep = std::getenv("KV_KEEP_TEST_DIRS"); keep && *keep) return;
  // The error_code form reports failure without throwing a filesystem error out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void FakeEnv::write_file(const std::string& name, const std::string& content) const {
  std::ofstream out(dir_ + name, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + dir_ + name);
}

std::string FakeEnv::read_file(const std::string& name) const {
  std::ifstream in(dir_ + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FakeEnv::has_file(const std::string& name) const { return std::filesystem::exists(dir_ + name); }

std::string FakeEnv::row(int r) const {
  std::string line = platform::cp437_text_to_utf8(screen.row_text(r));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

CountingFileSystem& FakeEnv::count_files() {
  // Wraps again only when env.fs has moved away from the newest wrapper, so repeated calls return
  // the same counter.
  if (counting_.empty() || env.fs != counting_.back().get()) {
    counting_.push_back(std::make_unique<CountingFileSystem>(*env.fs));
    env.fs = counting_.back().get();
  }
  return *counting_.back();
}

void FakeEnv::chdir_into() {
  // Only the first call saves the directory; a second would save the temporary one.
  if (old_cwd_.empty()) old_cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
}

}  // namespace kv::testing
