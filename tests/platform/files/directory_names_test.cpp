// The job's kept directory names: the same answers as a fresh listing gives,
// other programs' names found, and a directory listed once per job.
#include "platform/files/directory_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>

#include "base/run_error.h"
#include "platform/files/files.h"
#include "platform/files/path_match.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

// The real source, counting its listings; `notices` false plays a file
// system whose changes the kernel does not report.
class CountingSource : public DirectorySource {
 public:
  CountingSource(int& listings, bool notices) : listings_(listings), notices_(notices) {}
  bool present(const std::string& path) override { return real_->present(path); }
  std::vector<std::string> list(const std::string& dir) override {
    ++listings_;
    return real_->list(dir);
  }
  bool watch(const std::string& dir) override { return notices_ && real_->watch(dir); }
  std::vector<NameChange> changes() override {
    auto out = real_->changes();
    if (lose_notices) {
      out = {{NameChange::Lost, "", ""}};
      lose_notices = false;
    }
    return out;
  }
  bool lose_notices = false;

 private:
  std::unique_ptr<DirectorySource> real_ = make_posix_directory_source();
  int& listings_;
  bool notices_;
};

// Another program: a child process makes or removes a file.
void in_another_process(const std::function<void()>& act) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    act();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void make_file(const std::string& path) { ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0644)); }

class KeptNames : public ::testing::TestWithParam<bool> {
 protected:
  DirectoryNames names() { return DirectoryNames(make_source()); }
  std::unique_ptr<CountingSource> make_source() { return std::make_unique<CountingSource>(listings, GetParam()); }
  testing::FakeEnv fake;
  int listings = 0;
};

TEST_P(KeptNames, AnswerAsAFreshListingDoes) {
  for (const char* name : {"KVDINDX.005", "kvdpos.005", "KVDPOS.005", "Kvdemp.005", "kvdEMP.005", "lower.txt"})
    fake.write_file(name, "");
  const char* asked[] = {"kvdindx.005", "KvdIndx.005", "kvdpos.005", "KVDPOS.005",  "Kvdpos.005",
                         "KVDEMP.005",  "kvdemp.005",  "LOWER.TXT",  "newfile.txt", "KVDELOG"};
  DirectoryNames kept = names();
  for (const char* name : asked) EXPECT_EQ(kept.resolve(fake.path(name)), resolve_suite_path(fake.path(name))) << name;
  EXPECT_EQ(kept.resolve(fake.path("kvdemp.005")), fake.path("Kvdemp.005"));
  EXPECT_THROW(kept.resolve(fake.path("a..b")), RunError);
}

TEST_P(KeptNames, FindWhatAnotherProgramMakesOrRemovesDuringTheJob) {
  fake.write_file("early.txt", "");
  DirectoryNames kept = names();
  EXPECT_EQ(kept.resolve(fake.path("EARLY.TXT")), fake.path("early.txt"));
  in_another_process([&] {
    make_file(fake.path("Late.Txt"));
    ::unlink(fake.path("early.txt").c_str());
  });
  EXPECT_EQ(kept.resolve(fake.path("LATE.TXT")), fake.path("Late.Txt"));
  EXPECT_EQ(kept.resolve(fake.path("EARLY.TXT")), fake.path("EARLY.TXT"));
  in_another_process([&] { ::rename(fake.path("Late.Txt").c_str(), fake.path("later.txt").c_str()); });
  EXPECT_EQ(kept.resolve(fake.path("LATE.TXT")), fake.path("LATE.TXT"));
  EXPECT_EQ(kept.resolve(fake.path("LATER.TXT")), fake.path("later.txt"));
  // With notices the first listing is the only one; without, each miss
  // reads the directory once.
  EXPECT_EQ(listings, GetParam() ? 1 : 4);
}

TEST_P(KeptNames, ListAtMostOnceForALookUp) {
  DirectoryNames kept = names();
  // The first look-up reads the directory; its miss needs no second read.
  EXPECT_EQ(kept.resolve(fake.path("kvdelog")), fake.path("KVDELOG"));
  EXPECT_EQ(listings, 1);
  EXPECT_EQ(kept.resolve(fake.path("kvdelog")), fake.path("KVDELOG"));
  EXPECT_EQ(listings, GetParam() ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutNotices, KeptNames, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Notices" : "NoNotices"; });

// A job's traffic on a shared data directory of many stores: its own files
// made, held, renamed and removed, markers and logs asked for that are not
// there, and names in other spellings.
TEST(KeptNamesOfAJob, ListTheSharedDirectoryOnce) {
  testing::FakeEnv fake;
  for (int store = 1; store <= 32; ++store)
    for (const char* file : {"KVDPOS.", "KVDEMP.", "KVDINDX.", "KVDFIN.", "DAT001."})
      fake.write_file(file + std::to_string(1000 + store).substr(1), "");
  fake.write_file("kvdsls.005", "");
  int listings = 0;
  auto fs = make_posix_file_system(std::make_unique<CountingSource>(listings, true));
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(fs->exists(fake.path("KVDSWAP")));
    EXPECT_FALSE(fs->exists(fake.path("kvdclose")));
    fs->open_append(fake.path("kvdelog"))->write("x\r\n");
    for (const char* file : {"kvdpos.005", "KVDEMP.005", "kvdsls.005"}) {
      const std::string hold = fake.path(std::string(file) + ".hold");
      EXPECT_FALSE(fs->exists(hold));
      fs->replace_file(hold, "new");
      fs->rename(hold, fake.path(file));
    }
    EXPECT_EQ(fs->resolve(fake.path("KVDSLS.005")), fake.path("kvdsls.005"));
    fs->remove(fake.path("KVDELOG"));
  }
  EXPECT_EQ(listings, 1);
}

TEST(KeptNamesOfAJob, ReadTheDirectoryAgainWhenNoticesWereLost) {
  testing::FakeEnv fake;
  int listings = 0;
  auto owned = std::make_unique<CountingSource>(listings, true);
  CountingSource& source = *owned;
  DirectoryNames kept(std::move(owned));
  EXPECT_EQ(kept.resolve(fake.path("gone.txt")), fake.path("GONE.TXT"));
  fake.write_file("mixed.Txt", "");
  source.lose_notices = true;
  EXPECT_EQ(kept.resolve(fake.path("MIXED.TXT")), fake.path("mixed.Txt"));
  EXPECT_EQ(kept.resolve(fake.path("other.txt")), fake.path("OTHER.TXT"));
  EXPECT_EQ(listings, 2);
}

// Runs `body` in a child process and gives its exit status (77: the child
// could not set up what the test needs).
int in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a user namespace of its own a process sets its own limits of kernel
// notices: none left plays a system where every notice channel (EMFILE) or
// every watch (ENOSPC) is taken.
bool without_notices(const char* limit) {
  const std::string map = "0 " + std::to_string(::getuid()) + " 1";
  if (::unshare(CLONE_NEWUSER) != 0) return false;
  auto write = [](const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return ok;
  };
  return write("/proc/self/uid_map", map) && write(std::string("/proc/sys/user/") + limit, "0");
}

TEST(KeptNamesOfAJob, StillFindOtherProgramsNamesWhenNoNoticesCanCome) {
  for (const char* limit : {"max_inotify_instances", "max_inotify_watches"}) {
    testing::FakeEnv fake;
    fake.write_file("early.txt", "");
    const int status = in_child([&] {
      if (!without_notices(limit)) return 77;
      int listings = 0;
      DirectoryNames kept(std::make_unique<CountingSource>(listings, true));
      if (kept.resolve(fake.path("EARLY.TXT")) != fake.path("early.txt")) return 1;
      if (kept.resolve(fake.path("LATE.TXT")) != fake.path("LATE.TXT")) return 2;
      in_another_process([&] { make_file(fake.path("late.txt")); });
      if (kept.resolve(fake.path("LATE.TXT")) != fake.path("late.txt")) return 3;
      // The first read, then one for each of the two misses.
      return listings == 3 ? 0 : 4;
    });
    if (status == 77) GTEST_SKIP() << "no user namespace to set the notice limits in";
    EXPECT_EQ(status, 0) << limit;
  }
}

// A job hands on by exec: nothing the file system opens may be left open in
// the next program (the notice channel, directories, files held open).
TEST(KeptNamesOfAJob, LeaveNothingOpenAcrossAnExec) {
  testing::FakeEnv fake;
  fake.write_file("kvdpos.005", "x");
  auto fs = make_posix_file_system();
  EXPECT_EQ(fs->resolve(fake.path("KVDPOS.005")), fake.path("kvdpos.005"));
  EXPECT_EQ(fs->resolve(fake.path("KVDEMP.005")), fake.path("KVDEMP.005"));
  auto records = fs->open_records(fake.path("KVDPOS.005"), 1);
  auto log = fs->open_append(fake.path("kvdelog"));
  auto input = fs->open_input(fake.path("KVDPOS.005"));
  std::set<int> kept_across;
  DIR* fds = ::opendir("/proc/self/fd");
  ASSERT_NE(fds, nullptr);
  while (const dirent* e = ::readdir(fds)) {
    const int fd = std::atoi(e->d_name);
    if (e->d_name[0] == '.' || fd <= 2 || fd == ::dirfd(fds)) continue;
    if (!(::fcntl(fd, F_GETFD) & FD_CLOEXEC)) kept_across.insert(fd);
  }
  ::closedir(fds);
  // Whatever the test program itself holds open without the flag was
  // opened before: the files above are the newest descriptors.
  for (int fd : kept_across) {
    char target[256] = {};
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ::readlink(link.c_str(), target, sizeof target - 1);
    EXPECT_EQ(std::string(target).find(fake.dir()), std::string::npos) << target;
    EXPECT_EQ(std::string(target).find("inotify"), std::string::npos) << target;
  }
}

}  // namespace
}  // namespace kv::platform
