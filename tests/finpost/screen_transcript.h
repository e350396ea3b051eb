// The lines a job printed, rebuilt from a RecordingDisplay's log the way the
// plain transcript shows them: printed bytes join the current line, a line
// end closes it, and a print after a locate or a clear starts a new one.
#pragma once

#include <string>
#include <vector>

#include "support/recording_devices.h"

namespace kv::test {

inline std::vector<std::string> transcript_lines(const testing::RecordingDisplay& display) {
  std::vector<std::string> lines;
  std::string current;
  bool open = false;
  for (const std::string& entry : display.log) {
    if (entry == "eol") {
      lines.push_back(current);
      current.clear();
      open = false;
    } else if (entry.rfind("print ", 0) == 0) {
      const std::size_t space = entry.find(' ', 6);
      const bool positioned = entry.compare(space - 4, 4, ",pos") == 0;
      if (positioned && open) {
        lines.push_back(current);
        current.clear();
      }
      current += entry.substr(space + 1);
      open = true;
    }
  }
  if (open) lines.push_back(current);
  return lines;
}

}  // namespace kv::test
