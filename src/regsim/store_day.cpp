// Turns a store day description into the register tables a register would
// hold after that day. Every table is laid out so that the conversion job
// reads back the figures of the description; the record lengths and group
// sizes go into the table headers.
#include "regsim/store_day.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "regsim/store_day_model.h"
#include "regsim/store_day_text.h"

namespace kv::regsim {
namespace {

// Register record lengths (bytes) of the tables as this register keeps them.
constexpr int kFinancialLength = 21;
constexpr int kHourlyLength = 23;
constexpr int kLongEmployeeLength = 32, kShortEmployeeLength = 25;
constexpr int kLongJobLength = 6, kShortJobLength = 3;
constexpr int kUnitLength = 5, kItemLength = 51;
constexpr int kDescriptorLength = 14, kModifierLength = 4, kSoldLength = 13;

// Decimal text filled up with zeros on the left: 7 in width 4 gives 0007. A value that is too long
// throws instead of losing digits, since a cut figure would still look valid in the table.
std::string digits(long long value, int width, const std::string& what) {
  if (value < 0) throw std::invalid_argument(what + " is negative");
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) > width) {
    throw std::invalid_argument(what + " " + text + " does not fit " + std::to_string(width) + " digits");
  }
  return std::string(width - text.size(), '0') + text;
}

// Upper-case hex filled up with zeros: 300 in width 4 gives 012C. The limit is 16 to the power of
// the width, so width 2 takes values up to 255.
std::string hex(long long value, int width, const std::string& what) {
  long long limit = 1;
  for (int i = 0; i < width; ++i) limit *= 16;
  if (value < 0 || value >= limit)
    throw std::invalid_argument(what + " does not fit " + std::to_string(width) + " hex digits");
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*llX", width, value);
  return buffer;
}

// Rounded, not cut: 1.15 * 100 is slightly below 115 in binary, and a plain cast would give 114.
long long cents(double money) { return std::llround(money * 100); }

// A signed amount: the digits of its cents and a sign character.
std::string signed_amount(double money, int width, char positive, char negative, const std::string& what) {
  // The sign character follows the digits, so the field takes width + 1 places: -12.50 with width
  // 5 and negative 'D' gives 01250D.
  const long long c = cents(money);
  return digits(std::llabs(c), width, what) + (c < 0 ? negative : positive);
}

// Builds one table as a single run of hex text, two characters per byte, and keeps the header's
// record count in step with add(). Record lengths are not checked, so each builder must hand over
// records of the table's full length.
class Table {
 public:
  Table(int number, int length) {
    t_.number = number;
    t_.record_length = length;
  }
  // A record of the table's length, zero digits until set.
  std::string blank() const { return std::string(2 * t_.record_length, '0'); }
  void add(const std::string& record) {
    t_.hex += record;
    ++t_.record_count;
  }
  void add_content(const std::string& record) { t_.hex += record; }  // not counted in the header
  RegisterTable& header() { return t_; }
  RegisterTable done() const { return t_; }

 private:
  RegisterTable t_;
};

// Positions count from 1 and in hex characters, not bytes. The record keeps its length only while
// the field lies wholly inside it; a field running past the end would make the record longer and
// shift the ones after it.
void put(std::string& record, int first, const std::string& chars) { record.replace(first - 1, chars.size(), chars); }

RegisterTable financial_table(const RegisterDay& day) {
  Table t(5, kFinancialLength);
  // Record 1 holds the counters; the totals follow from record 2 on.
  std::string counters = t.blank();
  put(counters, 9, digits(day.reset_counter, 4, "reset counter"));
  // The field has six digits, so the counter wraps: 1234567 transactions are stored as 234567.
  put(counters, 13, digits(day.transactions() % 1000000, 6, "transaction counter"));
  // The description gives the grand total before the day, so the day's net sales are added here.
  put(counters, 31, digits(cents(day.grand_total + day.net_sales()), 12, "grand total"));
  t.add(counters);
  for (const auto& total : day.financial_totals()) {
    std::string r = t.blank();
    put(r, 7, digits(total.count, 5, "count of " + total.name));
    put(r, 12, "C");
    put(r, 13, signed_amount(total.amount, 9, 'C', 'D', "amount of " + total.name));
    put(r, 23, name_hex(total.name, 20));
    t.add(r);
  }
  return t.done();
}

RegisterTable hourly_table(const RegisterDay& day) {
  Table t(25, kHourlyLength);
  auto record = [&](const std::string& hour, const HourFigures& f) {
    std::string r = t.blank();
    put(r, 1, hour);
    // The four counts are not stored in array order: 0 is here, 2 and 3 stand at 33 and 37, and 1
    // is last with six digits.
    put(r, 5, digits(f.transactions[0], 4, "transactions"));
    put(r, 9, signed_amount(f.net, 7, 'B', 'D', "net sales"));
    // Rounded to whole minutes before the split, so the minutes part cannot become 60: 89.9
    // minutes turn into 90, stored as 0001 and 30.
    const long long minutes = std::llround(f.labour_minutes);
    put(r, 21, digits(minutes / 60, 4, "labour hours"));
    put(r, 25, digits(minutes % 60, 2, "labour minutes"));
    put(r, 27, digits(cents(f.labour_cost), 6, "labour cost"));
    put(r, 33, digits(f.transactions[2], 4, "transactions"));
    put(r, 37, digits(f.transactions[3], 4, "transactions"));
    put(r, 41, digits(f.transactions[1], 6, "transactions"));
    return r;
  };
  const auto hours = day.hours();
  // A day with no hours gets an empty table, without even the leading record.
  if (hours.empty()) return t.done();
  // Record 1 is not an hour record (the conversion reads hours from record
  // 2 on); it holds zero figures.
  t.add(record("99", HourFigures{}));
  for (const auto& [h, f] : hours) t.add(record(digits(h, 2, "hour"), f));
  return t.done();
}

RegisterTable job_table(const RegisterDay& day) {
  Table t(34, day.short_labour ? kShortJobLength : kLongJobLength);
  for (const auto& [code, rate] : day.jobs) {
    std::string r = t.blank();
    if (day.short_labour) {
      // The short layout has two digits for the code and keeps the rate in cents: 7.25 becomes
      // 0725.
      put(r, 1, digits(code, 2, "job code"));
      put(r, 3, digits(cents(rate), 4, "rate"));
    } else {
      // The long layout has four digits for the code and keeps the rate in thousandths: 7.25
      // becomes 00007250.
      put(r, 1, digits(code, 4, "job code"));
      put(r, 5, digits(std::llround(rate * 1000), 8, "rate"));
    }
    t.add(r);
  }
  return t.done();
}

RegisterTable employee_table(const RegisterDay& day) {
  Table t(33, day.short_labour ? kShortEmployeeLength : kLongEmployeeLength);
  int slot = 0;
  for (const auto& e : day.employees) {
    ++slot;
    std::string r = t.blank();
    // Nine digits and a filler digit: the conversion keeps the first nine.
    const std::string number = digits(e.number, 9, "employee number") + "0";
    if (day.short_labour) {
      // The slot wraps so that it fits two digits: employee 100 gets 00.
      put(r, 1, digits(slot % 100, 2, "slot"));
      put(r, 3, number);
      for (std::size_t j = 0; j < e.jobs.size(); ++j) {
        // Three codes stand at 13, 15 and 17, and their hours at 19, 23 and 27. A fourth job would
        // overwrite the first one's hours; read_line() refuses more than three.
        put(r, 13 + 2 * static_cast<int>(j), digits(e.jobs[j].code, 2, "job code"));
        // The short layout stores hours and minutes: 7.5 hours become 0730.
        const long long minutes = std::llround(e.jobs[j].hours * 60);
        put(r, 19 + 4 * static_cast<int>(j), digits(minutes / 60, 2, "hours") + digits(minutes % 60, 2, "minutes"));
      }
      put(r, 31, name_hex(e.name, 20));
    } else {
      put(r, 1, digits(slot % 10000, 4, "slot"));
      put(r, 5, number);
      for (std::size_t j = 0; j < e.jobs.size(); ++j) {
        put(r, 15 + 4 * static_cast<int>(j), digits(e.jobs[j].code, 4, "job code"));
        // The long layout stores hours and hundredths: 7.5 hours become 000750. Codes stand at 15,
        // 19 and 23, hours at 27, 33 and 39.
        const long long hundredths = std::llround(e.jobs[j].hours * 100);
        put(r, 27 + 6 * static_cast<int>(j),
            digits(hundredths / 100, 4, "hours") + digits(hundredths % 100, 2, "hours"));
      }
      put(r, 45, name_hex(e.name, 20));
    }
    t.add(r);
  }
  return t.done();
}

RegisterTable unit_table(const RegisterDay& day) {
  Table t(29, kUnitLength);
  // The name fills the whole five-byte record. Items refer to a unit by its place in this table,
  // counted from 1, so the order must stay that of the description.
  for (const auto& u : day.units) t.add(name_hex(u, 10));
  return t.done();
}

RegisterTable item_table(const RegisterDay& day) {
  Table t(31, kItemLength);
  int number = 0;
  for (const auto& i : day.items) {
    ++number;
    std::string r = t.blank();
    const std::string what = "item " + i.name + ": ";
    put(r, 1, hex(number, 4, what + "number"));
    put(r, 11, name_hex(i.name, 30));
    put(r, 41, digits(cents(i.price), 6, what + "price"));
    put(r, 51, hex(i.factor1, 2, what + "factor1"));
    put(r, 53, hex(i.factor2, 4, what + "factor2"));
    auto count = [&](double value, const std::string& name) {
      // Counts are stored in steps of 1/factor2: 2.5 with factor2 10 is 25, written 000019.
      const long long raw = std::llround(value * i.factor2);
      if (raw < -32768 || raw > 32767) throw std::invalid_argument(what + name + " out of range");
      // A negative count is written as a 16-bit two's complement number with two zeros in front:
      // -1 becomes 00FFFF.
      return hex(raw < 0 ? raw + 0x10000 : raw, 6, what + name);
    };
    put(r, 57, count(i.end, "end"));
    put(r, 63, count(i.begin, "begin"));
    // Received and adjust share one field and the letter tells them apart. read_item() allows only
    // one of them to be non-zero; with both zero the field is 00000D.
    if (i.received > 0) {
      put(r, 69, digits(std::llround(i.received * i.factor1), 5, what + "received") + "B");
    } else {
      // The adjustment is zero or negative, so it is negated for digits(), which refuses negative
      // values.
      put(r, 69, digits(std::llround(-i.adjust * i.factor1), 5, what + "adjust") + "D");
    }
    put(r, 75, digits(std::llround(i.usage * i.factor1 * 10000), 10, what + "usage"));
    const long long fin = std::llround(i.finished_waste * i.factor1 * 100);
    put(r, 85, digits(std::llabs(fin), 5, what + "finished waste") + (fin < 0 ? "D" : "C"));
    const long long waste = std::llround(i.waste * i.factor1);
    put(r, 91, digits(std::llabs(waste), 5, what + "waste") + (waste < 0 ? "D" : "C"));
    // The units go in backwards, the third one first.
    put(r, 97,
        hex(i.units[2], 2, what + "unit") + hex(i.units[1], 2, what + "unit") + hex(i.units[0], 2, what + "unit"));
    t.add(r);
  }
  return t.done();
}

RegisterTable modifier_table(const RegisterDay& day) {
  Table t(24, kModifierLength);
  // Each of the eight groups gets group_size records whether or not it has names; unnamed places
  // stay all zeros, so a record's place alone gives its group and choice.
  std::vector<std::string> records(8 * day.group_size, std::string(8, '0'));
  for (int k = 0; k < 8; ++k) {
    for (std::size_t j = 0; j < day.groups[k].size(); ++j) {
      // Group 7 comes first and group 0 last. With a group size of 5, the second name of group 6
      // is record index 1 * 5 + 1 = 6.
      records[(7 - k) * day.group_size + j] = name_hex(day.groups[k][j], 8);
    }
  }
  for (const auto& r : records) t.add(r);
  return t.done();
}

std::string descriptor(const Plu& p) {
  std::string r(2 * kDescriptorLength, '0');
  if (p.unused) {
    // FFFF in the number field marks an unused slot. Real numbers end at 7FFF, so the two cannot
    // be confused.
    put(r, 1, "FFFF");
    return r;
  }
  put(r, 1, hex(p.number, 4, "PLU number"));
  put(r, 7, hex(p.mask(), 2, "modifier mask"));
  put(r, 11, name_hex(p.name, 16));
  put(r, 27, hex(p.code, 2, "item code of PLU " + std::to_string(p.number)));
  return r;
}

// Amount first, then quantity: 3 sold for 12.50 begin 01250C000003, and the rest of the record
// stays zero.
std::string sold(const Sale& s) {
  std::string r(2 * kSoldLength, '0');
  put(r, 1, signed_amount(s.amount, 5, 'C', 'D', "PLU amount"));
  put(r, 7, digits(s.quantity, 6, "PLU quantity"));
  return r;
}

// The descriptor table of one kind of PLU and its totals table: one totals
// record per slot for plain PLUs; g (or g1 x g2) records per used slot for
// modifier PLUs, the header's record count being the number of slots.
void plu_tables(const RegisterDay& day, PluKind kind, RegisterTables& tables) {
  // The totals table's number is the descriptor table's plus 44: 16 goes with 60, 17 with 61 and
  // 18 with 62.
  const int descriptors = kind == PluKind::Plain ? 16 : kind == PluKind::OneLevel ? 17 : 18;
  Table d(descriptors, kDescriptorLength);
  Table s(descriptors + 44, kSoldLength);
  const int g = day.group_size;
  if (kind != PluKind::Plain) s.header().group1 = g;
  if (kind == PluKind::TwoLevels) s.header().group2 = g;
  for (const auto& p : day.plus) {
    if (p.kind != kind) continue;
    d.add(descriptor(p));
    // Counted by hand, because add_content() leaves the count alone. One used two-level PLU with
    // group size 5 adds 1 here but 25 records of content.
    ++s.header().record_count;
    if (kind == PluKind::Plain) {
      // An unused plain slot still writes a zero record, which keeps both tables in step slot by
      // slot.
      s.add_content(sold(p.unused || p.sales.empty() ? Sale{} : p.sales.front()));
    } else if (!p.unused) {
      // An unused modifier slot is counted but writes no content, so a reader has to pass over it
      // by its descriptor.
      for (const auto& sale : day.sale_records(p)) s.add_content(sold(sale));
    }
  }
  tables[descriptors] = d.done();
  tables[descriptors + 44] = s.done();
}

}  // namespace

// Parses the text once and builds every table from the same day. An error in a line or a figure
// that does not fit throws, so the caller gets either the whole set or nothing. Tables with no
// rows are still put in the map.
RegisterTables tables_from_store_day(const std::string& description_text) {
  const RegisterDay day = parse_register_day(description_text);
  RegisterTables tables;
  for (auto table : {financial_table(day), hourly_table(day), job_table(day), employee_table(day), unit_table(day),
                     item_table(day), modifier_table(day)}) {
    tables[table.number] = table;
  }
  for (auto kind : {PluKind::Plain, PluKind::OneLevel, PluKind::TwoLevels}) plu_tables(day, kind, tables);
  return tables;
}

}  // namespace kv::regsim
