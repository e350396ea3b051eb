/*
 * Shows the progress of the calculation in a fixed box. draw() comes first, because the other
 * methods overwrite only parts of the box. show_record() notes the position at every call but
 * paints at intervals, and paint() compares the figures with those last shown to write only what
 * changed.
 */
#include "internal/progress_box.h"

#include <cmath>

#include "base/picture.h"
#include "frame/screen_text.h"

namespace kv::internal {
namespace {

constexpr int kTop = 7, kLeft = 20;
constexpr int kStatusRow = 8, kStatusCol = 21;
constexpr int kReadingCol = 30;
// The percentage fills columns 31 to 33, just before the box's % sign; the total's number fills 47
// and 48.
constexpr int kFiguresRow = 10, kPercentCol = 31, kNumberCol = 47;
constexpr double kPaintInterval = 0.1;

const char* const kBox[] = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xBB",
    "\xBA                              \xBA",
    "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xB6",
    "\xBA Complete   0%\xB3 Internal   0  \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xBC",
};

// These titles and the writing and complete texts are all 25 characters, covering columns 21 to
// 45, so each wipes the one before, including the reading text at 30 to 40.
const char* const kFileTitles[] = {"     Inventory Item file ", "        Payroll file     ",
                                   "       Sales item file   ", "     Hourly activity file"};
const char* const kReading = "\xB3\x10Reading\x11\xB3";
const char* const kWriting = "        \xB3\x10Writing\x11\xB3      ";
const char* const kComplete = "     Process complete    ";

// The normal foreground as the screen takes it (0-31), and the same made
// bright (+8) and blinking (+16) without leaving the 32 colours.
int normal_fg(const Block& b) {
  const float fg = b.normal_fg;
  // A value outside the range, NaN included, falls back to 7.
  return fg >= 0 && fg < 32 ? static_cast<int>(fg) : 7;
}
int normal_bg(const Block& b) {
  const float bg = b.normal_bg;
  return bg >= 0 && bg < 16 ? static_cast<int>(bg) : 0;
}
// Setting the bit instead of adding 8 keeps a bright colour as it is: 7 becomes 15, and 15 stays
// 15.
int bright(const Block& b) { return normal_fg(b) | 8; }
int bright_blinking(const Block& b) { return normal_fg(b) | 8 | 16; }

}  // namespace

void ProgressBox::put(int row, int col, const std::string& text, int fg) {
  show_at(screen_, row, col, text, ColourPair{fg, normal_bg(block_)});
  // Leaves the normal colours set for whatever is printed next.
  screen_.color(normal_fg(block_), normal_bg(block_));
}

void ProgressBox::draw() {
  for (int i = 0; i < 5; ++i) put(kTop + i, kLeft, kBox[i], normal_fg(block_));
  put(kStatusRow, kReadingCol, kReading, bright_blinking(block_));
  // Matches the zeros in the box just drawn, so paint() writes nothing until a figure differs.
  percent_ = shown_percent_ = "  0";
  number_ = shown_number_ = " 0";
}

void ProgressBox::status(const std::string& text, int fg) { put(kStatusRow, kStatusCol, text, fg); }

void ProgressBox::show_file(int file_number) { status(kFileTitles[file_number - 1], bright(block_)); }

void ProgressBox::show_record(std::int64_t n, std::int64_t count, int total) {
  // Noted before the early return, so that finish_file() shows the last total reached: with totals
  // 3 and 7, a timed paint shows 3 and the final one 7.
  record_ = n;
  count_ = count;
  total_ = total;
  // The clock is asked once per record, not once per total.
  if (n == last_record_) return;
  last_record_ = n;
  const double now = clock_.monotonic();
  // The negative start value forces a paint on the first record.
  if (last_paint_ < 0 || now - last_paint_ >= kPaintInterval) {
    paint();
    last_paint_ = now;
  }
}

void ProgressBox::finish_file() {
  paint();
  // The next file starts at record 1 again; after a one-record file it would otherwise pass for
  // the same record.
  last_record_ = 0;
}

void ProgressBox::paint() {
  // Keeps the division below from a zero count; record 50 of 200 gives 25.
  if (count_ <= 0) return;
  percent_ = format_picture("###", {static_cast<double>(record_) / static_cast<double>(count_) * 100.0});
  number_ = format_picture("##", {static_cast<double>(total_)});
  if (percent_ != shown_percent_) put(kFiguresRow, kPercentCol, percent_, normal_fg(block_));
  if (number_ != shown_number_) put(kFiguresRow, kNumberCol, number_, normal_fg(block_));
  shown_percent_ = percent_;
  shown_number_ = number_;
}

void ProgressBox::show_writing() { status(kWriting, bright_blinking(block_)); }

void ProgressBox::show_complete() { status(kComplete, bright(block_)); }

}  // namespace kv::internal
