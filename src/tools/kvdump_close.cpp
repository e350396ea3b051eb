/*
 * Provides three views that read files into tables for kvdump: invoices, history lines and a
 * window of the calendar. The invoice and history views show each date twice, as stored and as
 * parsed, so a date the parser refuses stands out beside its bytes. The calendar view first finds
 * the business day by going through the day records and then shows only the days near it.
 * add_close_dumps makes the first two available by file stem and the third by option.
 */
#include "tools/kvdump_close.h"

#include <algorithm>
#include <cstdio>

#include "calendar/year_pivot.h"
#include "storefiles/fin_file.h"
#include "storefiles/invoice_file.h"

namespace kv::tools {
namespace {

// Called before the file is read, so that a missing file ends with status 1 and does not pass for
// one without records.
void must_exist(platform::FileSystem& fs, const std::string& path) {
  if (!fs.exists(path, platform::PathMode::Exact)) throw DumpError(1, "no such file");
}

std::string mark(char c) { return std::string(1, c); }

// The date as the close reads it.
std::string reads_as(std::string_view mmddyy) {
  const auto date = days::parse_mmddyy(mmddyy);
  if (!date) return "unreadable";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  return text;
}

// One byte outside 0x20 to 0x7E turns the whole field into hexadecimal, so text and digits never
// mix: the bytes 41 00 become "hex:4100". The unsigned casts keep bytes from 0x80 up from giving
// negative values in the comparison and negative indexes into kHex.
std::string text_or_hex(std::string_view bytes) {
  const bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u <= 0x7E;
  });
  if (printable) return std::string(bytes);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex = "hex:";
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    hex += kHex[u >> 4];
    hex += kHex[u & 15];
  }
  return hex;
}

}  // namespace

Dump dump_invoices(platform::FileSystem& fs, const std::string& path) {
  must_exist(fs, path);
  const std::string file = fs.read_file(path, platform::PathMode::Exact).value_or("");
  Table t{"invoices",
          {{"record", Form::Whole},
           {"flag", Form::Mark},
           {"date", Form::Text},
           {"reads_as", Form::Text},
           {"rest", Form::Text}},
          {}};
  // The count is rounded, not cut: 390 bytes give 2 records, the second with 190 bytes of its own,
  // while 450 bytes also give 2 and the last 50 are not shown. Rounding up adds at most one
  // record, so substr below never starts past the end of the file.
  const std::int64_t count = storefiles::invoice_record_count(file.size());
  for (std::int64_t n = 1; n <= count; ++n) {
    // The missing bytes of a short last record read as zero bytes.
    std::string record = file.substr(static_cast<std::size_t>(n - 1) * storefiles::kInvoiceRecordLength,
                                     storefiles::kInvoiceRecordLength);
    record.resize(storefiles::kInvoiceRecordLength, '\0');
    // This is a view and not a copy, so `record` must keep its bytes until the row is built.
    const std::string_view date = storefiles::invoice_date_text(record);
    t.rows.push_back(
        {n, mark(storefiles::invoice_flag(record)), text_or_hex(date), reads_as(date),
         text_or_hex(std::string_view(record).substr(storefiles::kInvoiceDateAt + storefiles::kDateTextLength))});
  }
  return Dump{{std::move(t)}};
}

Dump dump_history(platform::FileSystem& fs, const std::string& path) {
  must_exist(fs, path);
  auto in = fs.open_input(path, platform::PathMode::Exact);
  Table t{
      "history", {{"record", Form::Whole}, {"date", Form::Text}, {"reads_as", Form::Text}, {"line", Form::Text}}, {}};
  std::int64_t n = 0;
  for (std::string line; in->read_line(line);) {
    const std::string_view date = storefiles::history_date_text(line);
    // The rest begins after as many bytes as the date view holds, so the cut moves with it when
    // the view is shorter.
    t.rows.push_back({++n, text_or_hex(date), reads_as(date), text_or_hex(std::string_view(line).substr(date.size()))});
  }
  return Dump{{std::move(t)}};
}

Dump dump_calendar_view(platform::FileSystem& fs, const std::string& path, int around) {
  std::vector<storefiles::FinRecord> days;
  std::int64_t business = 0;  // the last reached day, as the calendar load finds it
  for (const std::string& record : read_records(fs, path, storefiles::kFinRecordLength)) {
    if (days.size() >= static_cast<std::size_t>(storefiles::kCalendarRecords)) break;
    days.push_back(storefiles::FinCodec::decode(record.data()));
    // Each reached day overwrites the one before, so the last in the file wins even if there are
    // gaps. The size is taken after the push, which makes it the record number counted from 1:
    // days 1 to 3 reached give 3.
    if (days.back().status() == storefiles::kStatusReached) business = static_cast<std::int64_t>(days.size());
  }
  if (business == 0) throw DumpError(1, "no reached day in the calendar");
  Table t{"calendar",
          {{"record", Form::Whole},
           {"date", Form::Text},
           {"day", Form::Text},
           {"period", Form::Whole},
           {"week", Form::Whole},
           {"reached", Form::Mark},
           {"status", Form::Mark},
           {"period_mark", Form::Mark},
           {"business", Form::Text}},
          {}};
  const auto count = static_cast<std::int64_t>(days.size());
  // The window is cut at both ends of the calendar: with 7 days around, business day 3 shows
  // records 1 to 10, and business day 450 of 450 shows 443 to 450.
  const std::int64_t first = std::max<std::int64_t>(1, business - around);
  const std::int64_t last = std::min<std::int64_t>(count, business + around);
  for (std::int64_t n = first; n <= last; ++n) {
    const storefiles::FinRecord& d = days[static_cast<std::size_t>(n - 1)];
    t.rows.push_back({n, d.date_text(), d.day_name(), std::int64_t{d.period()}, std::int64_t{d.week()},
                      mark(d.reached()), mark(d.status()), mark(d.period_mark()),
                      std::string(n == business ? "<" : "")});
  }
  return Dump{{std::move(t)}};
}

void add_close_dumps(DumpRegistry& registry) {
  registry.add("KVDINVO", dump_invoices);
  registry.add("KVDHIST", dump_history);
  // The lambda is needed because a DumpFunction passes two arguments, and the default for `around`
  // applies only in a direct call.
  registry.add_view(
      "--calendar", [](platform::FileSystem& fs, const std::string& path) { return dump_calendar_view(fs, path); },
      "the calendar entries of KVDFIN around the business day");
}

}  // namespace kv::tools
