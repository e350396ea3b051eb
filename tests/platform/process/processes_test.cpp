// Child programs: started with a changed environment and found without
// regard to case, their ends reported one by one, the wait bounded and
// sleeping, a kill reported as a signal; shared appends and the night lock.
#include "platform/process/processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "base/run_error.h"
#include "platform/files/locked_files.h"
#include "support/error_number.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

class Processes_ : public ::testing::Test {
 protected:
  void script(const std::string& name, const std::string& body) {
    // The stream is a temporary, closed at the end of this statement. That matters because Linux
    // refuses to run a file that is still open for writing.
    std::ofstream(fake.path(name)) << "#!/bin/sh\n" << body;
    chmod(fake.path(name).c_str(), 0755);
  }
  std::string slurp(const std::string& name) {
    std::ifstream in(fake.path(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testing::FakeEnv fake;
  std::unique_ptr<Processes> processes = make_posix_processes();
};

TEST_F(Processes_, ChildGetsItsEnvironmentAndItsEndsComeOneByOne) {
  script("Job", "echo \"$NIGHT_A ${NIGHT_GONE-unset}\"\nexit 3\n");
  script("quick", "exit 0\n");
  // Set in the parent first, so that "unset" in the child's output proves the request took the
  // variable away.
  setenv("NIGHT_GONE", "here", 1);
  // The value "\x01unset" is a marker that removes the variable, not text handed to the child. The
  // name JOB also has to find the file Job.
  SpawnRequest request{fake.dir(), "JOB", {{"NIGHT_A", "one"}, {"NIGHT_GONE", "\x01unset"}}, fake.path("job.out")};
  const int job = processes->spawn(request);
  const int quick = processes->spawn({fake.dir(), "quick", {}, ""});
  // Keyed by process number, because either child may end first.
  std::map<int, ChildExit> ends;
  for (int i = 0; i < 2; ++i) {
    auto end = processes->wait_any(10);
    ASSERT_TRUE(end);
    ends[end->pid] = *end;
  }
  unsetenv("NIGHT_GONE");
  EXPECT_EQ(ends.at(job).code, 3);
  EXPECT_FALSE(ends.at(job).signalled);
  EXPECT_EQ(ends.at(quick).code, 0);
  EXPECT_EQ(slurp("job.out"), "one unset\n");
  EXPECT_FALSE(processes->wait_any(1));  // no child left: at once
}

TEST_F(Processes_, WaitEndsAtItsTimeOutAsleepAndAKillShowsAsASignal) {
  // exec makes sleep take over the shell's process, so the kill below reaches the sleeper itself
  // and leaves nothing running.
  script("slow", "exec sleep 30\n");
  const int pid = processes->spawn({fake.dir(), "slow", {}, ""});
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(processes->wait_any(0.3));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  getrusage(RUSAGE_SELF, &after);
  EXPECT_GE(waited, 0.29);
  EXPECT_LT(waited, 2.0);
  // Only user time is counted. A loop that polled without sleeping would use up much of the 0.3 s,
  // far above the 0.05 s allowed.
  const double cpu = static_cast<double>(after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                     static_cast<double>(after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6;
  EXPECT_LT(cpu, 0.05);
  processes->kill(pid);
  auto end = processes->wait_any(10);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->pid, pid);
  EXPECT_TRUE(end->signalled);
  // For a child ended by a signal, code holds the signal's number; 9 is SIGKILL.
  EXPECT_EQ(end->code, 9);
}

// A missing file and one without the execute bit both give 53, while a name that leads out of the
// directory gives 64.
TEST_F(Processes_, AProgramThatIsNotThereOrBadlyNamedIsARunError) {
  EXPECT_EQ(testing::error_number_of([&] { processes->spawn({fake.dir(), "nosuch", {}, ""}); }), 53);
  EXPECT_EQ(testing::error_number_of([&] { processes->spawn({fake.dir(), "../sh", {}, ""}); }), 64);
  std::ofstream(fake.path("plain")) << "not a program";
  EXPECT_EQ(testing::error_number_of([&] { processes->spawn({fake.dir(), "plain", {}, ""}); }), 53);
}

TEST_F(Processes_, AProgramFileBeingReplacedIsStartedOnceItIsInPlace) {
  // A build or an install replacing the program as the night starts it:
  // still open for writing, or not yet under its name.
  script("busy", "exit 4\n");
  script("coming.new", "exit 5\n");
  // While this descriptor is open for writing, Linux refuses to execute the file, so the first
  // spawn can succeed only after the installer closes it.
  int writer = ::open(fake.path("busy").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  // Both obstacles last about 300 ms, so spawn has to keep trying for longer than that before it
  // reports an error.
  std::thread installer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::close(writer);
    std::rename(fake.path("coming.new").c_str(), fake.path("coming").c_str());
  });
  std::map<int, int> codes;
  for (const auto& [name, code] : {std::pair{"busy", 4}, std::pair{"coming", 5}}) {
    int pid = 0;
    EXPECT_NO_THROW(pid = processes->spawn({fake.dir(), name, {}, ""})) << name;
    // The children may end in either order, so the expected code is stored under the process
    // number and looked up when each end is reported.
    codes[pid] = code;
  }
  installer.join();
  for (int i = 0; i < 2; ++i) {
    auto end = processes->wait_any(10);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, codes[end->pid]);
  }
}

TEST_F(Processes_, WholeAppendsFromManyWritersNeverInterleave) {
  const std::string path = fake.path("SHARED");
  std::vector<std::thread> writers;
  const std::string big(100000, 'x');
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      // The writers share no lock of their own, so keeping the lines whole rests on append_whole.
      // The digit after "<" differs from writer to writer.
      for (int i = 0; i < 10; ++i) append_whole(path, "<" + std::to_string(w) + big + ">\n", false);
    });
  for (auto& t : writers) t.join();
  std::ifstream in(path);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    // A whole line is "<", one digit, 100000 characters and ">", which makes 100003 without the
    // newline. Four writers with ten lines each give the 40 counted below.
    ASSERT_EQ(line.size(), big.size() + 3);
    EXPECT_EQ(line.back(), '>');
  }
  EXPECT_EQ(lines, 40);
}

TEST_F(Processes_, TheLockIsKeptByTheChildrenUntilTheLastHasEnded) {
  script("holder", "exec sleep 1\n");
  int child = 0;
  {
    // The lock is released by its handle's destructor at the closing brace. The child has to be
    // started inside the block to get its share of the lock.
    auto lock = take_lock(fake.path("night.lock"), 0);
    ASSERT_TRUE(lock);
    child = processes->spawn({fake.dir(), "holder", {}, ""});
  }
  // This process let go; the child still has it.
  const int other = fork();
  // The attempt is made from a separate process, which exits with 1 when the lock is refused.
  // _exit keeps the copy from running the rest of the test program.
  if (other == 0) _exit(take_lock(fake.path("night.lock"), 0) ? 0 : 1);
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  auto end = processes->wait_any(10);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->pid, child);
  // The lock is free only now, after wait_any has reported the end of the last child that held it.
  EXPECT_TRUE(take_lock(fake.path("night.lock"), 0));
}

}  // namespace
}  // namespace kv::platform
