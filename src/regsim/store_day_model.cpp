/*
 * Reads a store day description into a RegisterDay and works out the figures that follow from it.
 * parse_register_day() hands the lines one by one to read_line(), which picks the reader by
 * section and key. Lines take effect in order: units must come before the items that use them, a
 * group size before longer groups, groups before the sales that name them, and a sale belongs to
 * the last PLU read. The calculating methods leave the stored day unchanged and give the whole
 * day's figures only after parsing is done.
 */
#include "regsim/store_day_model.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "regsim/store_day_text.h"

namespace kv::regsim {
namespace {

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The length is counted in bytes. name_hex() refuses bytes below 0x10 as well, but checking here
// lets the message name the line.
void check_name(const DayLine& line, const std::string& name, std::size_t most) {
  if (name.size() > most) day_error(line, "\"" + name + "\" is longer than " + std::to_string(most) + " characters");
  for (unsigned char c : name) {
    if (c < 0x10) day_error(line, "a name cannot hold control characters");
  }
}

void need_items(const DayLine& line, std::size_t least) {
  if (line.items.size() < least) day_error(line, "expected at least " + std::to_string(least) + " items");
}

int group_number(const DayLine& line, const std::string& text) {
  const int g = day_integer_item(line, text);
  // Each group has one bit in the eight-bit modifier mask, hence 0-7.
  if (g < 0 || g > 7) day_error(line, "modifier groups are 0-7");
  return g;
}

int unit_index(const DayLine& line, const RegisterDay& day, const std::string& name) {
  for (std::size_t i = 0; i < day.units.size(); ++i) {
    // Counted from 1, matching the record's place in the unit table. When a name is listed twice
    // the first one is found.
    if (day.units[i] == name) return static_cast<int>(i + 1);
  }
  // Nothing is returned after this, so the function relies on day_error() not returning.
  day_error(line, "unit \"" + name + "\" is not in [units]");
}

void read_item(const DayLine& line, RegisterDay& day) {
  need_items(line, 1);
  InventoryItem item;
  item.name = line.items[0];
  check_name(line, item.name, 15);
  for (std::size_t n = 1; n < line.items.size(); ++n) {
    auto words = day_words(line.items[n]);
    if (words.size() < 2) day_error(line, "expected \"key value\": \"" + line.items[n] + "\"");
    std::string key = words[0];
    // All words but the last form the key, so "finished waste 2" gives the key "finished waste".
    // For "units" the loop stops at once, since the words after it are names.
    for (std::size_t w = 1; w + 1 < words.size() && key != "units"; ++w) key += " " + words[w];
    if (words[0] == "units") {
      if (words.size() > 4) day_error(line, "at most three units");
      // The order of the names matters: the first goes to units[0], and item_table() writes them
      // in reverse.
      for (std::size_t u = 1; u < words.size(); ++u) item.units[u - 1] = unit_index(line, day, words[u]);
      continue;
    }
    const double v = day_number_item(line, words.back());
    if (key == "price")
      item.price = v;
    else if (key == "factor1")
      item.factor1 = day_integer_item(line, words.back());
    else if (key == "factor2")
      item.factor2 = day_integer_item(line, words.back());
    else if (key == "begin")
      item.begin = v;
    else if (key == "end")
      item.end = v;
    else if (key == "received")
      item.received = v;
    else if (key == "adjust")
      item.adjust = v;
    else if (key == "usage")
      item.usage = v;
    else if (key == "waste")
      item.waste = v;
    else if (key == "finished waste")
      item.finished_waste = v;
    else
      day_error(line, "unknown item key \"" + key + "\"");
  }
  // Checked after the loop because the keys may come in any order. factor1 has to fit two hex
  // digits in the item table.
  if (item.factor1 < 1 || item.factor1 > 255 || item.factor2 < 1 || item.factor2 > 32767) {
    day_error(line, "factor1 is 1-255, factor2 1-32767");
  }
  if (item.received < 0 || item.adjust > 0) day_error(line, "received is positive, adjust negative");
  // The two are written to the same field of the item table, so only one can be kept.
  if (item.received > 0 && item.adjust != 0) day_error(line, "an item has either received or adjust");
  day.items.push_back(item);
}

void read_plu(const DayLine& line, RegisterDay& day) {
  need_items(line, 3);
  Plu p;
  p.number = day_integer_item(line, line.items[0]);
  // The upper limit leaves FFFF free as the mark of an unused slot.
  if (p.number < 0 || p.number > 0x7FFF) day_error(line, "PLU numbers are 0-32767");
  p.name = line.items[1];
  check_name(line, p.name, 8);
  p.code = day_integer_item(line, line.items[2]);
  if (p.code < 0 || p.code > 255) day_error(line, "item codes are 0-255");
  std::vector<double> numbers;
  // The items after the code may come in any order: a group choice, "not on file", or else a
  // number.
  for (std::size_t n = 3; n < line.items.size(); ++n) {
    const auto words = day_words(line.items[n]);
    if (words.empty()) day_error(line, "an empty item");
    if (words[0] == "group" && words.size() == 2) {
      p.kind = PluKind::OneLevel;
      p.group_a = group_number(line, words[1]);
    } else if (words[0] == "groups" && words.size() == 3) {
      p.kind = PluKind::TwoLevels;
      p.group_a = group_number(line, words[1]);
      p.group_b = group_number(line, words[2]);
      // The conversion finds the groups from the mask's bits: the higher
      // set bit gives the first level unless bit 0 is the other one.
      const bool reachable = (p.group_a > p.group_b && p.group_b > 0) || p.group_a == 0;
      // Groups 5 2, 0 5 and 0 0 pass; 2 5 and 5 0 do not.
      if (!reachable) {
        day_error(line, "two levels need groups A B with A above B above 0, or A = 0");
      }
    } else if (line.items[n] == "not on file") {
      p.on_file = false;
    } else {
      numbers.push_back(day_number_item(line, line.items[n]));
    }
  }
  if (p.kind == PluKind::Plain) {
    // The kind is known only after all items are read, so the numbers are judged here and not in
    // the loop.
    if (numbers.size() != 2) day_error(line, "a plain PLU: number, name, code, quantity, amount");
    p.sales.push_back(Sale{"", "", std::llround(numbers[0]), numbers[1]});
  } else if (!numbers.empty()) {
    day_error(line, "a modifier PLU lists its sales on sale lines");
  }
  day.plus.push_back(p);
}

bool in_group(const RegisterDay& day, int group, const std::string& name) {
  for (const auto& n : day.groups[group]) {
    if (n == name) return true;
  }
  return false;
}

void read_sale(const DayLine& line, RegisterDay& day) {
  // The sale goes to the last PLU in the list, so any other PLU or unused slot in between would
  // take its place.
  if (day.plus.empty() || day.plus.back().kind == PluKind::Plain || day.plus.back().unused) {
    day_error(line, "a sale line follows a PLU with modifiers");
  }
  Plu& p = day.plus.back();
  const std::size_t names = p.kind == PluKind::OneLevel ? 1 : 2;
  if (line.items.size() != names + 2) day_error(line, "sale = modifier name(s), quantity, amount");
  Sale s;
  s.first = line.items[0];
  // Looked up in the names read so far; a group defined further down is not found.
  if (!in_group(day, p.group_a, s.first)) day_error(line, "\"" + s.first + "\" is not in the PLU's group");
  if (names == 2) {
    s.second = line.items[1];
    if (!in_group(day, p.group_b, s.second)) day_error(line, "\"" + s.second + "\" is not in the PLU's group");
  }
  s.quantity = day_integer_item(line, line.items[names]);
  s.amount = day_number_item(line, line.items[names + 1]);
  p.sales.push_back(s);
}

void read_line(const DayLine& line, RegisterDay& day) {
  const std::string& s = line.section;
  const std::string& k = line.key;
  if (s == "register" && k == "reset counter") {
    need_items(line, 1);
    day.reset_counter = day_integer_item(line, line.items[0]);
  } else if (s == "register" && k == "grand total") {
    need_items(line, 1);
    day.grand_total = day_number_item(line, line.items[0]);
  } else if (s == "totals" && k == "total") {
    need_items(line, 3);
    check_name(line, line.items[0], 10);
    day.totals.push_back({line.items[0], day_integer_item(line, line.items[1]), day_number_item(line, line.items[2])});
  } else if (s == "hourly" && k == "hour") {
    need_items(line, 3);
    const int h = day_integer_item(line, line.items[0]);
    if (h < 0 || h > 23) day_error(line, "hours are 0-23");
    HourFigures f;
    f.net = day_number_item(line, line.items[1]);
    for (std::size_t t = 0; t < 4; ++t) {
      // A count that is left out takes the first one. "12, 100, 8" gives 8 four times, and "12,
      // 100, 8, 7" gives 8, 7, 8, 8.
      const std::size_t at = t + 2 < line.items.size() ? t + 2 : 2;
      f.transactions[t] = day_integer_item(line, line.items[at]);
    }
    // Two lines for the same hour add up instead of replacing each other.
    day.sales_hours[h].add(f);
  } else if (s == "jobs" && k == "job") {
    need_items(line, 2);
    // A later line with the same job code replaces the earlier rate.
    day.jobs[day_integer_item(line, line.items[0])] = day_number_item(line, line.items[1]);
  } else if (s == "labour" && k == "layout") {
    need_items(line, 1);
    if (line.items[0] != "short" && line.items[0] != "long") day_error(line, "layout is short or long");
    day.short_labour = line.items[0] == "short";
  } else if (s == "labour" && k == "employee") {
    need_items(line, 4);
    Employee e;
    e.number = day_integer_item(line, line.items[0]);
    e.name = line.items[1];
    check_name(line, e.name, 10);
    e.start = day_number_item(line, line.items[2]);
    // Number, name and start are followed by up to three jobs, as many as an employee record has
    // room for.
    if (line.items.size() > 6) day_error(line, "at most three jobs");
    for (std::size_t n = 3; n < line.items.size(); ++n) {
      const auto words = day_words(line.items[n]);
      if (words.size() != 2) day_error(line, "a job is \"code hours\"");
      e.jobs.push_back({day_integer_item(line, words[0]), day_number_item(line, words[1])});
    }
    day.employees.push_back(e);
  } else if (s == "units" && k == "unit") {
    need_items(line, 1);
    check_name(line, line.items[0], 5);
    day.units.push_back(line.items[0]);
  } else if (s == "inventory" && k == "item") {
    read_item(line, day);
  } else if (s == "modifiers" && k == "size") {
    need_items(line, 1);
    day.group_size = day_integer_item(line, line.items[0]);
    // The sales item file adds a choice to the PLU number as tenths, so a tenth choice would run
    // into the next number.
    if (day.group_size < 1 || day.group_size > 9) day_error(line, "group sizes are 1-9");
  } else if (s == "modifiers" && k.rfind("group ", 0) == 0) {
    const int g = group_number(line, k.substr(6));
    // Compared with the size read so far, so a line raising the size has to come before the groups
    // that need it.
    if (static_cast<int>(line.items.size()) > day.group_size) day_error(line, "more names than the group size");
    for (const auto& n : line.items) check_name(line, n, 4);
    day.groups[g] = line.items;
  } else if (s == "plu" && k == "plu") {
    read_plu(line, day);
  } else if (s == "plu" && k == "sale") {
    read_sale(line, day);
  } else if (s == "plu" && k == "unused") {
    need_items(line, 1);
    Plu p;
    // An unused slot stays in the list because its place decides where the later PLUs fall in the
    // tables.
    p.unused = true;
    const std::string kind = line.items[0];
    // An unknown word is taken as two levels for a moment; the check below rejects it before the
    // slot is stored.
    p.kind = kind == "plain" ? PluKind::Plain : kind == "one level" ? PluKind::OneLevel : PluKind::TwoLevels;
    if (kind != "plain" && kind != "one level" && kind != "two levels") {
      day_error(line, "unused = plain, one level or two levels");
    }
    day.plus.push_back(p);
  } else {
    day_error(line, "unknown line \"" + k + "\" in [" + s + "]");
  }
}

}  // namespace

void HourFigures::add(const HourFigures& other) {
  net += other.net;
  for (std::size_t t = 0; t < 4; ++t) transactions[t] += other.transactions[t];
  labour_minutes += other.labour_minutes;
  labour_cost += other.labour_cost;
}

// One bit per group used: group 3 alone gives 8, groups 5 and 2 give 32 + 4 = 36, and groups 0 and
// 3 give 1 + 8 = 9.
int Plu::mask() const {
  switch (kind) {
    case PluKind::Plain:
      return 0;
    case PluKind::OneLevel:
      return 1 << group_a;
    case PluKind::TwoLevels:
      // Groups 0 0 share one bit, so the mask is the same as for group 0 alone; the two kinds are
      // told apart by their tables.
      if (group_b == 0) return 1;
      return group_a == 0 ? (1 | (1 << group_b)) : ((1 << group_a) | (1 << group_b));
  }
  return 0;
}

double RegisterDay::net_sales() const {
  double net = 0;
  // Sums the hours as described, so labour worked in other hours plays no part.
  for (const auto& [h, f] : sales_hours) net += f.net;
  return net;
}

long long RegisterDay::transactions() const {
  long long n = 0;
  // Only the first of an hour's four counts enters the total.
  for (const auto& [h, f] : sales_hours) n += f.transactions[0];
  return n;
}

std::vector<FinancialTotal> RegisterDay::financial_totals() const {
  std::vector<FinancialTotal> result;
  bool named = false;
  // The comparison ignores case, so a described "Net Sales" is kept and no second total is made up
  // beside it.
  for (const auto& t : totals) named = named || upper(t.name) == "NET SALES";
  // The calculated total goes in front of the described ones; a day without hour lines gets none.
  if (!named && !sales_hours.empty()) result.push_back({"NET SALES", transactions(), net_sales()});
  result.insert(result.end(), totals.begin(), totals.end());
  return result;
}

// Spreads each employee's work over the clock hours and adds it to the sales figures. It works on
// a copy, so calling it again does not count the labour twice.
std::map<int, HourFigures> RegisterDay::hours() const {
  std::map<int, HourFigures> result = sales_hours;
  for (const auto& e : employees) {
    // Runs on from job to job: the second job starts when the first one ends.
    double t = e.start;
    for (const auto& job : e.jobs) {
      const auto rate = jobs.find(job.code);
      // A job code without a rate adds minutes but no cost.
      const double per_hour = rate == jobs.end() ? 0 : rate->second;
      double left = job.hours;
      // The small margin stops a leftover from rounding from causing one more pass.
      while (left > 1e-9) {
        const double hour = std::floor(t);
        // Cuts the work at the next full hour: 2 hours from 9.5 give 0.5 to hour 9, 1 to hour 10
        // and 0.5 to hour 11.
        const double part = std::min(left, hour + 1 - t);
        // Work past midnight wraps within the same day, so 25 counts as hour 1; adding 24 brings a
        // negative start into range. An hour with no sales is created here.
        HourFigures& f = result[static_cast<int>(std::fmod(hour, 24.0) + 24) % 24];
        f.labour_minutes += part * 60;
        f.labour_cost += part * per_hour;
        t += part;
        left -= part;
      }
    }
  }
  return result;
}

// Lists one record for each modifier choice in table order, group_size of them for one level and
// its square for two. Places without a name or a sale still get a zero record, because a reader
// knows a choice only by its place.
std::vector<Sale> RegisterDay::sale_records(const Plu& plu) const {
  auto find = [&](const std::string& first, const std::string& second) {
    for (const auto& s : plu.sales) {
      // With two sale lines for the same choice, the first one counts.
      if (s.first == first && s.second == second) return s;
    }
    return Sale{first, second, 0, 0};
  };
  auto name_at = [&](int group, int j) {
    return j < static_cast<int>(groups[group].size()) ? groups[group][j] : std::string();
  };
  std::vector<Sale> records;
  for (int j = 0; j < group_size; ++j) {
    if (plu.kind == PluKind::OneLevel) {
      const std::string first = name_at(plu.group_a, j);
      records.push_back(first.empty() ? Sale{} : find(first, ""));
      continue;
    }
    for (int j2 = 0; j2 < group_size; ++j2) {
      const std::string first = name_at(plu.group_a, j), second = name_at(plu.group_b, j2);
      // The second level runs fastest: with group size 5, first name index 1 and second name index
      // 2 land at 1 * 5 + 2 = 7.
      records.push_back(first.empty() || second.empty() ? Sale{} : find(first, second));
    }
  }
  return records;
}

RegisterDay parse_register_day(const std::string& text) {
  RegisterDay day;
  // The first line that cannot be used ends the parsing with an exception, so no half-read day is
  // returned.
  for (const auto& line : parse_day_lines(text)) read_line(line, day);
  return day;
}

// Writes a name as two hex digits per byte, with chars being the width in hex digits: "COLA" in 16
// gives 434F4C4100000000.
std::string name_hex(const std::string& name, int chars) {
  if (static_cast<int>(name.size()) * 2 > chars) throw std::invalid_argument("name \"" + name + "\" too long");
  std::string hex;
  // Taken as unsigned, because a negative char would print as more than two digits.
  for (unsigned char c : name) {
    if (c < 0x10) throw std::invalid_argument("name \"" + name + "\" holds a control character");
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", c);
    hex += pair;
  }
  // Filled up with zeros to the full width, so put() overwrites the whole field and a record made
  // only of a name has the right length.
  hex.resize(chars, '0');
  return hex;
}

}  // namespace kv::regsim
