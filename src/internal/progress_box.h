// The progress display of the calculation: a box at rows 7 to 11 from
// column 20 with a status text, the percentage of the store file's records
// done and the number of the total being evaluated.
#pragma once

#include <cstdint>
#include <string>

#include "frame/block.h"
#include "platform/clock/clock.h"
#include "platform/console/screen.h"

namespace kv::internal {

class ProgressBox {
 public:
  ProgressBox(platform::Screen& screen, const Block& block, platform::Clock& clock)
      : screen_(screen), block_(block), clock_(clock) {}

  // The box and the reading text.
  void draw();
  // The title of store file 1-4.
  void show_file(int file_number);
  // Record n of count is being evaluated for total r. The screen follows at
  // most ten times a second; finish_file() shows where the file ended.
  void show_record(std::int64_t n, std::int64_t count, int total);
  void finish_file();
  void show_writing();
  void show_complete();

 private:
  void status(const std::string& text, int fg);
  void paint();
  void put(int row, int col, const std::string& text, int fg);

  platform::Screen& screen_;
  const Block& block_;
  platform::Clock& clock_;
  std::string percent_ = "  0", number_ = " 0";
  std::string shown_percent_ = "  0", shown_number_ = " 0";
  double last_paint_ = -1;
  std::int64_t record_ = 0, count_ = 0, last_record_ = 0;
  int total_ = 0;
};

}  // namespace kv::internal
