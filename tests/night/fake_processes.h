// A process runner double on the fake clock: each spawned chain "runs" for
// the seconds its script gives, and when it ends it does what a real chain
// would leave behind (the poll result in its block file, the return file
// when it came back to kv0dque). wait_any moves the clock to the next end.
#pragma once

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "frame/block_file.h"
#include "platform/process/processes.h"
#include "support/fake_clock.h"

namespace kv::testing {

struct FakeChain {
  double seconds = 1;
  bool returns = true;            // comes back to kv0dque
  std::string poll_result = "Y";  // for a poll
  int exit_code = 0;
  bool cannot_start = false;
  // Done to the files at the end, before the return file is written.
  std::function<void(const platform::SpawnRequest&)> effect;
};

class FakeProcesses : public platform::Processes {
 public:
  explicit FakeProcesses(FakeClock& clock) : clock_(clock) {}

  // Decides what each spawned chain does; default: a clean chain of 1 s.
  std::function<FakeChain(const platform::SpawnRequest&)> script;

  int spawn(const platform::SpawnRequest& request) override;
  std::optional<platform::ChildExit> wait_any(double timeout) override;
  void kill(int pid) override;
  std::string find_program(const std::string& program_dir, const std::string& name) override {
    if (missing_programs.count(name)) throw RunError(kFileNotFound, program_dir + name);
    return program_dir + name;
  }
  std::set<std::string> missing_programs;  // names find_program does not find

  struct Started {
    platform::SpawnRequest request;
    double at = 0;  // monotonic
    Block block;    // the block file as the chain found it
  };
  std::vector<Started> started;
  int most_polls_at_once = 0;
  int most_others_at_once = 0;
  std::vector<int> killed;

 private:
  struct Child {
    platform::SpawnRequest request;
    FakeChain chain;
    double ends = 0;
    bool killed = false;
  };
  void count_running();

  FakeClock& clock_;
  int next_pid_ = 100;
  std::map<int, Child> children_;
};

namespace fake_detail {

inline std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

inline bool is_poll_request(const platform::SpawnRequest& r) { return r.name == "kv0pncr3"; }

}  // namespace fake_detail

inline int FakeProcesses::spawn(const platform::SpawnRequest& request) {
  FakeChain chain = script ? script(request) : FakeChain{};
  if (chain.cannot_start) throw RunError(kFileNotFound, request.program_dir + request.name);
  started.push_back({request, clock_.monotonic(), parse_block(fake_detail::read(request.env.at("KV_BLOCK")))});
  const int pid = next_pid_++;
  children_[pid] = Child{request, chain, clock_.monotonic() + chain.seconds, false};
  count_running();
  return pid;
}

inline void FakeProcesses::count_running() {
  int polls = 0, others = 0;
  for (const auto& [pid, c] : children_) (fake_detail::is_poll_request(c.request) ? polls : others)++;
  most_polls_at_once = std::max(most_polls_at_once, polls);
  most_others_at_once = std::max(most_others_at_once, others);
}

inline std::optional<platform::ChildExit> FakeProcesses::wait_any(double timeout) {
  if (children_.empty()) return std::nullopt;
  auto soonest = children_.begin();
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->second.ends < soonest->second.ends) soonest = it;
  const double now = clock_.monotonic();
  if (soonest->second.ends > now + timeout) {
    clock_.advance(timeout);
    return std::nullopt;
  }
  if (soonest->second.ends > now) clock_.advance(soonest->second.ends - now);
  const int pid = soonest->first;
  Child child = soonest->second;
  children_.erase(soonest);
  if (child.killed) return platform::ChildExit{pid, true, 9};
  const auto& env = child.request.env;
  if (child.chain.effect) child.chain.effect(child.request);
  Block block = parse_block(fake_detail::read(env.at("KV_BLOCK")));
  if (fake_detail::is_poll_request(child.request)) {
    block.poll_result = child.chain.poll_result;
    if (env.count("KV_COMM_LOG"))
      fake_detail::write(env.at("KV_COMM_LOG"),
                         "Store: " + block.store_table[static_cast<std::size_t>(block.store_number)][7] +
                             " Call #: " + block.store_table[static_cast<std::size_t>(block.store_number)][1] +
                             "\r\n    Poll Completed\r\n");
  }
  fake_detail::write(env.at("KV_BLOCK"), format_block(block));
  if (child.chain.returns) fake_detail::write(env.at("KV_NIGHT_RETURN"), format_block(block));
  return platform::ChildExit{pid, false, child.chain.exit_code};
}

inline void FakeProcesses::kill(int pid) {
  auto it = children_.find(pid);
  if (it == children_.end()) return;
  killed.push_back(pid);
  it->second.killed = true;
  it->second.ends = clock_.monotonic();
}

}  // namespace kv::testing
