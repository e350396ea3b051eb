// The hand-off to the next program: replace this process by another program
// of the suite (exec), with the same environment and directory, except that
// KV_NOW and KV_KEYS run on.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kv::platform {

struct HandOffSettings {
  std::optional<std::string> kv_now;   // set KV_NOW to this when it is set
  std::optional<std::string> kv_keys;  // set KV_KEYS to this when it is set
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts program_dir + name, the name's letter case not mattering. Does not
  // return on success. A name holding "/", "\" or "..", or empty, is
  // RunError(64); a program that cannot be found or started is RunError(53).
  // A test double records the call and returns.
  virtual void exec(const std::string& program_dir, const std::string& name, const HandOffSettings& settings) = 0;
};

std::unique_ptr<Launcher> make_exec_launcher();

}  // namespace kv::platform
