// What a store day description says, read into plain figures: the
// register's totals, the hours, the labour, the inventory and the PLUs.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kv::regsim {

struct FinancialTotal {
  std::string name;  // up to 10 characters
  long long count = 0;
  double amount = 0;
};

struct HourFigures {
  double net = 0;
  std::array<long long, 4> transactions{};  // the counts of selectors 1-4
  double labour_minutes = 0;
  double labour_cost = 0;
  void add(const HourFigures& other);
};

struct JobTime {
  int code = 0;
  double hours = 0;
};

struct Employee {
  long long number = 0;  // up to 9 digits
  std::string name;
  double start = 0;           // hour of the day the shift starts
  std::vector<JobTime> jobs;  // worked one after the other
};

struct InventoryItem {
  std::string name;
  double price = 0;
  int factor1 = 1, factor2 = 1;
  double begin = 0, end = 0, received = 0, adjust = 0, usage = 0, waste = 0, finished_waste = 0;
  std::array<int, 3> units{};  // indexes (from 1) of unit names 1, 2, 3; 0 = none
};

enum class PluKind { Plain, OneLevel, TwoLevels };

struct Sale {
  std::string first, second;  // modifier names (empty for a plain PLU)
  long long quantity = 0;
  double amount = 0;
};

struct Plu {
  PluKind kind = PluKind::Plain;
  bool unused = false;  // an empty slot ("FFFF")
  bool on_file = true;  // the back office has sales item records for it
  int number = 0;
  std::string name;  // up to 8 characters
  int code = 0;
  int group_a = 0;  // one level: its group; two levels: the first level's group
  int group_b = 0;  // two levels: the second level's group
  std::vector<Sale> sales;
  // The modifier mask from which the conversion finds the group(s) again.
  int mask() const;
};

// The day a simulated register holds, as a store day description
// (docs/store-day.md) tells it. Not the report's night::KeptDay.
struct RegisterDay {
  long long reset_counter = 0;
  double grand_total = 0;
  std::vector<FinancialTotal> totals;
  std::map<int, HourFigures> sales_hours;
  bool short_labour = false;
  std::map<int, double> jobs;  // job code -> hourly rate
  std::vector<Employee> employees;
  std::vector<std::string> units;
  std::vector<InventoryItem> items;
  int group_size = 3;
  std::array<std::vector<std::string>, 8> groups;
  std::vector<Plu> plus;

  double net_sales() const;
  long long transactions() const;  // selector 1 over the day
  // NET SALES (from the hours) first, unless the description names it, then
  // the described totals.
  std::vector<FinancialTotal> financial_totals() const;
  // The hours with sales or labour, labour spread over the hours worked.
  std::map<int, HourFigures> hours() const;
  // The totals records of a modifier PLU, one per choice in the order the
  // conversion reads them.
  std::vector<Sale> sale_records(const Plu& plu) const;
};

// Throws std::invalid_argument naming the line.
RegisterDay parse_register_day(const std::string& text);

// A name as hex digit pairs, `chars` characters wide, padded with 00.
// Throws for a name too long or holding a character below 10 hexadecimal
// (the conversion would end the name there).
std::string name_hex(const std::string& name, int chars);

}  // namespace kv::regsim
