/*
 * Filters a whole file held in memory, record by record or line by line, into a new string of what
 * stays. Both purges read a date from the entry, turn it into a day number, compare that with the
 * cut-off and tally the outcome. The input is only viewed and never changed.
 */
#include "close/purges.h"

#include <algorithm>
#include <optional>

#include "calendar/daynum.h"
#include "calendar/year_pivot.h"
#include "storefiles/invoice_file.h"

namespace kv::close {
namespace {

// The day number of a MMDDYY text; nullopt when it cannot be read.
std::optional<double> date_of(std::string_view text) {
  const auto date = days::parse_mmddyy(text);
  if (!date) return std::nullopt;
  return days::day_number(*date);
}

// Adds to the caller's figures without resetting them, so one PurgeCount can run over several
// calls; null means no count is wanted.
void tally(PurgeCount* count, bool keep) {
  if (!count) return;
  if (keep) {
    ++count->kept;
  } else {
    ++count->dropped;
  }
}

}  // namespace

std::string purge_invoices(std::string_view file, double cut_off, PurgeCount* count) {
  using storefiles::kInvoiceRecordLength;
  const std::int64_t records = storefiles::invoice_record_count(file.size());
  std::string kept;
  kept.reserve(file.size());
  std::string record(kInvoiceRecordLength, '\0');
  for (std::int64_t r = 0; r < records; ++r) {
    // A last record cut short reads with zero bytes for the missing ones.
    const std::size_t at = static_cast<std::size_t>(r) * kInvoiceRecordLength;
    const std::size_t have = std::min(kInvoiceRecordLength, file.size() - at);
    // Cleared each time, or a short last record would show the tail of the one before it. If kept,
    // it is written at full length.
    std::fill(record.begin(), record.end(), '\0');
    std::copy_n(file.data() + at, have, record.begin());
    const auto date = date_of(storefiles::invoice_date_text(record));
    // The cut-off day itself stays: with a cut-off of 5000, day 5000 is kept and day 4999 dropped.
    const bool keep = date && *date >= cut_off && storefiles::invoice_flag(record) != storefiles::kInvoiceDropFlag;
    tally(count, keep);
    if (keep) kept += record;
  }
  return kept;
}

std::string purge_history(std::string_view file, double cut_off, PurgeCount* count) {
  std::string kept;
  kept.reserve(file.size());
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t end = file.find('\n', pos);
    const std::size_t next = end == std::string_view::npos ? file.size() : end + 1;
    // A last line without a line end runs to the end of the file, and gains a CR LF if kept.
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = next;
    const auto date = date_of(storefiles::history_date_text(line));
    const bool keep = date && *date >= cut_off;
    tally(count, keep);
    if (keep) {
      kept += line;
      kept += "\r\n";
    }
  }
  return kept;
}

}  // namespace kv::close
