// Sales items: the register's PLU descriptor tables (16, 17, 18) and their
// totals tables (60, 61, 62), with modifier names from table 24. Every sold
// item - a PLU, or a PLU with its modifier choice - is looked up by its PLU
// number in the sales item file and gets the day's name, amount and
// quantity. Items are never created here: a sale without a record goes to
// the exceptions file plulist.
#include <array>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/number_style.h"
#include "base/numeric.h"
#include "base/run_error.h"
#include "convert/phases.h"
#include "convert/table_limits.h"
#include "storefiles/layout.h"
#include "storefiles/mbf.h"
#include "storefiles/store_file.h"
#include "storefiles/whole_file.h"

namespace kv::convert {
namespace {

namespace item = storefiles::sales_item_fields;

constexpr std::int64_t kItemCapacity = 999;
constexpr int kModifierTable = 24;
constexpr int kModifierChars = 8;
constexpr int kShortestTotals = 13;

// A number as WRITE # writes it: the number style without the blank in
// front of a positive value.
std::string written_number(float value) {
  std::string text = str_single(value);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

struct Sale {
  float plu = 0;       // the PLU number looked up, modifiers as a fraction
  std::string name;    // item name
  std::string suffix;  // modifier names stored after the item name
  std::string listed;  // the item name text of an exception line
  double item_code = 0;
  float amount = 0;
  double quantity = 0;
};

// A totals record of tables 60-62.
void take_totals(Sale& sale, const TableRecord& totals) {
  const float sign = totals.at(6) == 'D' ? -1.0f : 1.0f;
  sale.amount = sign * static_cast<float>(totals.digits(1, 6)) / 100.0f;
  sale.quantity = totals.digits(7, 12);
}

bool usable_totals(const storefiles::TableEntry& entry) {
  return entry.record_count >= 1 && entry.record_length >= kShortestTotals;
}

class SalesItems {
 public:
  SalesItems(ConvertRun& run, storefiles::StoreFile& file, TextBuffer& exceptions)
      : run_(run), file_(file), exceptions_(exceptions) {}

  void load() {
    run_.show("loading PLU array");
    const auto numbers = storefiles::field_of_every_record(run_.fs(), run_.path("KVDITEM"), file_.layout(),
                                                           item::kItemNumber, kItemCapacity);
    for (std::size_t i = 1; i <= numbers.size(); ++i) {
      if (i > kItemCapacity) throw RunError(kSubscriptOutOfRange, "more than 999 sales item records");
      plus_[i] = mbf::to_single(reinterpret_cast<const std::uint8_t*>(numbers[i - 1].data()));
      records_ = static_cast<std::int64_t>(i);
      first_record_.emplace(plus_[i], records_);
    }
  }

  void post(const Sale& sale, const std::string& plu_text) {
    ++shown_;
    run_.stmt(5300, [&] {
      run_.show(print_item(static_cast<float>(shown_)) + plu_text + print_item(sale.plu) + sale.listed +
                print_item(sale.amount) + print_item(static_cast<float>(sale.quantity)));
    });
    // The first record of the PLU, as a search from record 1 finds it.
    const auto known = first_record_.find(sale.plu);
    const std::int64_t record = known == first_record_.end() ? 0 : known->second;
    if (record == 0) {
      run_.stmt(5310, [&] {
        exceptions_.write("\"PLU not on file :\"," + written_number(sale.plu) + ",\"" + sale.listed + "\"," +
                          written_number(sale.amount) + ",\" Sold:\"," +
                          written_number(static_cast<float>(sale.quantity)) + "\r\n");
        run_.show(" not found");
      });
      return;
    }
    run_.stmt(5320, [&] {
      file_.read(record);
      run_.show(" found");
      file_.set_single(item::kItemNumber, sale.plu);
      file_.set_text(item::kItemName, sale.name + sale.suffix);
    });
    // An item code or quantity too large for a 16-bit integer leaves its
    // field as it was (overflow).
    run_.stmt(5330, [&] { file_.set_number(item::kItemCode, sale.item_code); });
    run_.stmt(5340, [&] { file_.set_number(item::kQuantitySold, sale.quantity); });
    run_.stmt(5350, [&] { file_.set_single(item::kSalesAmount, sale.amount); });
    run_.stmt(5360, [&] { file_.write(record); });
  }

 private:
  ConvertRun& run_;
  storefiles::StoreFile& file_;
  TextBuffer& exceptions_;
  std::array<float, kItemCapacity + 1> plus_{};
  std::unordered_map<float, std::int64_t> first_record_;
  std::int64_t records_ = 0;
  int shown_ = 0;
};

struct Descriptor {
  std::string plu_text;
  float plu = 0;
  double mask = 0;
  std::string name;
  double item_code = 0;
  bool unused() const { return plu_text == "FFFF"; }
};

Descriptor read_descriptor(const TableRecord& record) {
  return {record.chars(1, 4), static_cast<float>(record.hex(1, 4)), record.hex(7, 8), record.name(11, 26),
          record.hex(27, 28)};
}

TableFile open_register_table(ConvertRun& run, int table, storefiles::TableEntry& entry) {
  entry = run.index().lookup(table);
  return run.open_table(table, 2 * whole_within(entry.record_length, 0, 255));
}

void plain_plus(ConvertRun& run, SalesItems& items) {
  storefiles::TableEntry descriptors_entry{}, totals_entry{};
  TableFile descriptors, totals;
  bool usable = false;
  run.stmt(5100, [&] {
    descriptors = open_register_table(run, 16, descriptors_entry);
    totals_entry = run.index().lookup(60);
    usable = usable_totals(totals_entry) && run.received(16) && run.received(60);
    if (usable) totals = open_register_table(run, 60, totals_entry);
  });
  if (!usable) return;
  std::int64_t slots = 0;
  run.stmt(5105, [&] { slots = records_to_convert(totals_entry, 60, kPluSlotCapacity); });
  for (std::int64_t r = 1; r <= slots; ++r) {
    Descriptor d;
    Sale sale;
    run.stmt(5110, [&] {
      d = read_descriptor(descriptors.record(r));
      if (d.unused()) return;
      sale = Sale{d.plu, d.name, "", d.name, d.item_code, 0, 0};
      take_totals(sale, totals.record(r));
    });
    if (!d.unused()) items.post(sale, d.plu_text);
  }
}

// The modifier group of a one-level PLU: the k from 0 to 8 whose 2^k is the
// mask; 1 when there is none.
int modifier_group(double mask) {
  for (int k = 0; k <= 8; ++k) {
    if (mask == static_cast<double>(1 << k)) return k;
  }
  return 1;
}

void one_level_plus(ConvertRun& run, SalesItems& items, const TableFile& modifiers) {
  storefiles::TableEntry descriptors_entry{}, totals_entry{};
  TableFile descriptors, totals;
  bool usable = false;
  run.stmt(5200, [&] {
    descriptors = open_register_table(run, 17, descriptors_entry);
    totals_entry = run.index().lookup(61);
    usable = usable_totals(totals_entry) && run.received(17) && run.received(61);
    if (usable) totals = open_register_table(run, 61, totals_entry);
  });
  if (!usable) return;
  std::int64_t g = 0, slots = 0;
  run.stmt(5205, [&] {
    g = modifier_choices(totals_entry.group1, 61);
    slots = records_to_convert(totals_entry, 61, kPluSlotCapacity);
  });
  std::int64_t counter = 0;
  for (std::int64_t r = 1; r <= slots; ++r) {
    const Descriptor d = read_descriptor(descriptors.record(r));
    if (d.unused()) continue;
    const int k = modifier_group(d.mask);
    for (std::int64_t j = 1; j <= g; ++j) {
      Sale sale;
      run.stmt(5210, [&] {
        ++counter;
        const std::string modifier = modifiers.record((7 - k) * g + j).name(1, kModifierChars);
        sale =
            Sale{d.plu + static_cast<float>(j) / 10.0f, d.name, modifier, d.name + " " + modifier, d.item_code, 0, 0};
        take_totals(sale, totals.record(counter));
      });
      items.post(sale, d.plu_text);
    }
  }
}

// The two modifier groups of a two-level PLU: for each set bit k of the
// mask from 0 to 7, k2 = k once k1 is above 0, otherwise k1 = k.
std::pair<int, int> modifier_groups(double mask) {
  const int bits = whole_within(mask, -65536, 65535);
  int k1 = 0, k2 = 0;
  for (int k = 0; k <= 7; ++k) {
    if (bits & (1 << k)) (k1 > 0 ? k2 : k1) = k;
  }
  return {k1, k2};
}

void two_level_plus(ConvertRun& run, SalesItems& items, const TableFile& modifiers) {
  storefiles::TableEntry descriptors_entry{}, totals_entry{};
  TableFile descriptors, totals;
  bool usable = false;
  run.stmt(5400, [&] {
    descriptors = open_register_table(run, 18, descriptors_entry);
    totals_entry = run.index().lookup(62);
    usable = usable_totals(totals_entry) && run.received(18) && run.received(62);
    if (usable) totals = open_register_table(run, 62, totals_entry);
  });
  if (!usable) return;
  std::int64_t g1 = 0, g2 = 0, slots = 0;
  run.stmt(5405, [&] {
    g1 = modifier_choices(totals_entry.group1, 62);
    g2 = modifier_choices(totals_entry.group2, 62);
    slots = records_to_convert(totals_entry, 62, kPluSlotCapacity);
  });
  std::int64_t counter = 0;
  for (std::int64_t r = 1; r <= slots; ++r) {
    const Descriptor d = read_descriptor(descriptors.record(r));
    if (d.unused()) continue;
    // Plain names, not a structured binding: the lambdas below capture them.
    const auto groups = modifier_groups(d.mask);
    const int k1 = groups.first, k2 = groups.second;
    for (std::int64_t j = 1; j <= g1; ++j) {
      const std::string first = modifiers.record((7 - k2) * g1 + j).name(1, kModifierChars);
      for (std::int64_t j2 = 1; j2 <= g2; ++j2) {
        Sale sale;
        run.stmt(5410, [&] {
          ++counter;
          const std::string second = modifiers.record((7 - k1) * g2 + j2).name(1, kModifierChars);
          // Left to right in single precision, each quotient a single.
          const float v = (d.plu + static_cast<float>(j) / 10.0f) + static_cast<float>(j2) / 1000.0f;
          sale = Sale{v, d.name, first + " " + second, d.name + " " + first + " " + second, d.item_code, 0, 0};
          take_totals(sale, totals.record(counter));
        });
        items.post(sale, d.plu_text);
      }
    }
  }
}

}  // namespace

void run_sales_item_phase(ConvertRun& run) {
  TextBuffer* exceptions = nullptr;
  std::optional<storefiles::StoreFile> file;
  run.stmt(5000, [&] {
    run.mark("Sales Items " + run.store_ext());
    exceptions = &run.open_text("plulist");
    file.emplace(storefiles::select_store_file(run.fs(), storefiles::kSalesItemFile, run.data_dir(), run.store_ext()));
  });
  if (!exceptions || !file) return;
  SalesItems items(run, *file, *exceptions);
  run.stmt(5010, [&] { items.load(); });

  plain_plus(run, items);
  TableFile modifiers;
  run.stmt(5020, [&] {
    run.index().lookup(24);
    modifiers = run.open_table(kModifierTable, kModifierChars);
  });
  one_level_plus(run, items, modifiers);
  two_level_plus(run, items, modifiers);
  run.stmt(5500, [&] { exceptions->flush(); });
}

}  // namespace kv::convert
