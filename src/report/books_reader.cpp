/*
 * Fills the book parts of a KeptDay from the held store files. read_pos_totals joins each POS
 * total to the fields its instructions post into. read_books_context loads the calendar, finds its
 * fields by their defined names and sums them over spans that end at the business record. Both
 * append to lists of the day, so they expect those lists to be empty, and both return quietly when
 * their main file is not held.
 */
#include "report/books_reader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

#include "base/fixed_text.h"
#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"

namespace kv::night {
namespace {

constexpr int kDaysInWeek = 7;

std::string upper_trimmed(std::string_view text) {
  std::string out(trimmed_field(text));
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A definition's place in the result is its field number less one, so records are taken in order
// and none is skipped. Without the file the result is empty, and then no named field is found.
std::vector<storefiles::FieldDefinition> definitions_of(HeldStoreFiles& files) {
  std::vector<storefiles::FieldDefinition> out;
  auto held = files.records("KVDDFINA", storefiles::kDefinitionRecordLength);
  if (!held) return out;
  storefiles::DefinitionFile file(std::move(held));
  for (std::int64_t r = 1; r <= file.record_count() && r <= storefiles::kFinancialFields; ++r)
    out.push_back(file.read(r));
  return out;
}

// The first field whose definition carries the name; none when no field does.
std::optional<int> field_named(const std::vector<storefiles::FieldDefinition>& definitions, const char* name) {
  // Only the definition's name is trimmed and put in capitals, so the name looked for must be
  // passed in capitals. Index 0 is field 1.
  for (std::size_t i = 0; i < definitions.size(); ++i)
    if (upper_trimmed(definitions[i].name) == name) return static_cast<int>(i) + 1;
  return std::nullopt;
}

// Field numbers counted from 1, looked up once and then used for every calendar record.
struct NamedFields {
  std::optional<int> net_sales, transactions, labour_cost, labour_hours;
};

NamedFields named_fields(const std::vector<storefiles::FieldDefinition>& definitions) {
  return {field_named(definitions, "NET SALES"), field_named(definitions, "TRANSACTION COUNT"),
          field_named(definitions, "LABOR DOLLARS"), field_named(definitions, "LABOR HOURS")};
}

// The sum stays none when the store has no such field, which keeps that case apart from a real
// total of 0.
void add(std::optional<double>& sum, std::optional<int> field, const storefiles::FinRecord& record) {
  if (field) sum = sum.value_or(0) + record.field(*field);
}

// Every record passed in counts as a day, even when no field is named; an empty list gives 0 days
// and no sums.
SpanFigures span_of(const std::vector<const storefiles::FinRecord*>& days, const NamedFields& named) {
  SpanFigures span;
  for (const auto* day : days) {
    add(span.net_sales, named.net_sales, *day);
    add(span.transactions, named.transactions, *day);
    add(span.labour_cost, named.labour_cost, *day);
    add(span.labour_hours, named.labour_hours, *day);
    ++span.days;
  }
  return span;
}

// Tells a dated calendar record from an unused one: the text must differ from the empty marker and
// hold digits only.
bool has_date(const storefiles::FinRecord& record) {
  const std::string date = record.date_text();
  return date != storefiles::kEmptyDateText &&
         std::all_of(date.begin(), date.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

void read_pos_totals(HeldStoreFiles& files, KeptDay& day) {
  auto held = files.records("KVDPOS", storefiles::kPosRecordLength);
  if (!held) return;
  std::map<int, std::vector<int>> groups;
  if (auto held_instructions = files.records("KVDDFINB", storefiles::kInstructionRecordLength)) {
    storefiles::InstructionFile instructions(std::move(held_instructions));
    for (std::int64_t r = 1; r <= instructions.record_count(); ++r) {
      const auto instruction = instructions.read(r);
      // Such an instruction adds no field to a line; targets from kOverShortField on are left out.
      if (instruction.pos_record < 1 || instruction.target_field < 1 ||
          instruction.target_field >= storefiles::kOverShortField)
        continue;
      auto& fields = groups[instruction.pos_record];
      // Several instructions may post one total into the same field, which is listed once.
      if (std::find(fields.begin(), fields.end(), instruction.target_field) == fields.end())
        fields.push_back(instruction.target_field);
    }
  }
  storefiles::PosFile pos(std::move(held));
  for (std::int64_t r = 1; r <= pos.record_count(); ++r) {
    const storefiles::PosTotal total = pos.read(r);
    // Skipped totals still advance r, so a line keeps its record number in the file, the key used
    // in groups.
    if (total.count == 0 && total.amount == 0) continue;
    PosLine line{static_cast<int>(r), std::string(trimmed_field(total.name)), total.count, total.amount, {}};
    if (auto it = groups.find(static_cast<int>(r)); it != groups.end()) line.fields = it->second;
    std::sort(line.fields.begin(), line.fields.end());
    day.pos_totals.push_back(std::move(line));
  }
}

// A record number below 1 or past the calendar leaves the day untouched.
void read_books_context(HeldStoreFiles& files, std::int64_t business_record, KeptDay& day) {
  if (business_record < 1) return;
  auto held = files.records("KVDFIN", storefiles::kFinRecordLength);
  if (!held) return;
  storefiles::FinFile fin(std::move(held));
  const std::int64_t last = std::min<std::int64_t>(fin.record_count(), storefiles::kCalendarRecords);
  if (business_record > last) return;
  // The spans keep pointers into this vector, so it is filled completely before the first is taken
  // and must not grow afterwards.
  std::vector<storefiles::FinRecord> records;
  records.reserve(static_cast<std::size_t>(last));
  for (std::int64_t r = 1; r <= last; ++r) records.push_back(fin.read(r));
  const auto definitions = definitions_of(files);
  const NamedFields named = named_fields(definitions);
  const std::size_t today = static_cast<std::size_t>(business_record - 1);
  const storefiles::FinRecord& booked = records[today];

  day.context.period_number = booked.period();
  day.context.week_number = booked.week();
  day.context.day = span_of({&booked}, named);
  // Last week is found by counting seven records back, not by date: record 10 (index 9) is set
  // against record 3 (index 2). Records 1 to 7 have no such partner, and the unsigned index would
  // wrap.
  if (business_record > kDaysInWeek && has_date(records[today - kDaysInWeek])) {
    day.context.last_week_date = records[today - kDaysInWeek].date_text();
    day.context.last_week = span_of({&records[today - kDaysInWeek]}, named);
  }
  std::vector<const storefiles::FinRecord*> week, period, year;
  // Stopping at today makes these sums to-date figures.
  for (std::size_t r = 0; r <= today; ++r) {
    const auto& record = records[r];
    if (!has_date(record)) continue;
    year.push_back(&record);
    if (record.period() != booked.period()) continue;
    period.push_back(&record);
    // Reached only for records of the booked period, so an equal week number in another period is
    // not mixed in.
    if (record.week() == booked.week()) week.push_back(&record);
  }
  day.context.week = span_of(week, named);
  day.context.period = span_of(period, named);
  day.context.year = span_of(year, named);

  // Runs past today to the calendar's end, so the period's later days get an entry too, with their
  // figures left none.
  for (std::size_t r = 0; r < records.size(); ++r) {
    const auto& record = records[r];
    if (!has_date(record) || record.period() != booked.period()) continue;
    PeriodDay period_day{record.date_text(), std::nullopt, std::nullopt};
    if (r <= today) {
      if (named.net_sales) period_day.net_sales = record.field(*named.net_sales);
      if (named.labour_cost) period_day.labour_cost = record.field(*named.labour_cost);
    }
    day.period_days.push_back(std::move(period_day));
  }

  for (std::size_t i = 0; i < definitions.size() && static_cast<int>(i) + 1 < storefiles::kOverShortField; ++i) {
    // A flagged field becomes a part even when its value is 0; sign 'D' marks it as subtracted,
    // and the value is stored with its own sign unchanged.
    if (definitions[i].over_short_flag != 'Y') continue;
    const int field = static_cast<int>(i) + 1;
    day.over_short_parts.push_back({field, std::string(trimmed_field(definitions[i].name)),
                                    definitions[i].over_short_sign == 'D', booked.field(field)});
  }
}

}  // namespace kv::night
