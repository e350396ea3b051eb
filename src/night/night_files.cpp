/*
 * Builds the names of the night's files and the ids of its steps from a store, a job and a call
 * number. The directory is worked out once in the constructor, while step_id reads the config at
 * each call, so that config must outlive the object.
 */
#include "night/night_files.h"

#include <cctype>
#include <cstdio>

#include "night/night_supervisor.h"

namespace kv::night {

std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

bool same_job(const std::string& a, const char* b) {
  if (a.size() != std::char_traits<char>::length(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

NightFiles::NightFiles(const NightConfig& config) : config_(config), dir_(night_directory(config)) {}

std::string NightFiles::return_path(const StepKey& key) const {
  // Call 0 adds no suffix: store 3 with KV0INT gives store-03-kv0int.return, and the poll's call 2
  // gives store-03-kv0pncr3-call2.return.
  return store_base(key.store) + "-" + lower(key.job) + (key.call ? "-call" + std::to_string(key.call) : "") +
         ".return";
}

std::string NightFiles::errors_path(const StepKey& key) const {
  return store_base(key.store) + "-" + lower(key.job) + (key.call ? "-call" + std::to_string(key.call) : "") +
         ".errors";
}

std::string NightFiles::comm_log_path(const StepKey& key) const {
  return store_base(key.store) + "-call" + std::to_string(key.call) + ".comx";
}

std::string NightFiles::step_id(const StepKey& key) const {
  // Year 1988, poll date 0105, store 3 and the poll's call 1 give 19880105-03-KV0PNCR3-1.
  return config_.year_text + config_.poll_date + "-" + two_digits(key.store) + "-" + key.job +
         (key.call ? "-" + std::to_string(key.call) : "");
}

}  // namespace kv::night
