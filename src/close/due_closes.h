// The closes due on the business day, read from the close list of the
// calendar load ("/DAY/WEEK/PERIOD/YEAR").
#pragma once

#include <string>

namespace kv::close {

struct DueCloses {
  bool day = false;
  bool week = false;
  bool period = false;
  bool year = false;
  friend bool operator==(const DueCloses&, const DueCloses&) = default;
};

inline DueCloses due_closes(const std::string& close_list) {
  auto has = [&](const char* name) { return close_list.find(name) != std::string::npos; };
  return DueCloses{has("DAY"), has("WEEK"), has("PERIOD"), has("YEAR")};
}

}  // namespace kv::close
