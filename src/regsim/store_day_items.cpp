// The sales item file that goes with a store day: the records a back office
// sets up for its PLUs, so that the conversion finds every sale on file.
#include <cstring>

#include "base/fixed_text.h"
#include "regsim/store_day.h"
#include "regsim/store_day_model.h"
#include "storefiles/layout.h"
#include "storefiles/mbf.h"

namespace kv::regsim {
namespace item = storefiles::sales_item_fields;

std::string sales_item_file_from_store_day(const std::string& description_text) {
  const RegisterDay day = parse_register_day(description_text);
  const auto layout = storefiles::FieldLayout::load(storefiles::kSalesItemFile);
  std::string file;
  auto add = [&](float plu, const std::string& name) {
    std::string record(layout.record_length(), '\0');
    const auto name_field = layout.slice(item::kItemName);
    put_fixed(record.data() + name_field.offset, name_field.length, name);
    const auto bytes = mbf::from_single(plu);
    std::memcpy(record.data() + layout.slice(item::kItemNumber).offset, bytes.data(), bytes.size());
    file += record;
  };
  auto name_at = [&](int group, int j) {
    return j <= static_cast<int>(day.groups[group].size()) ? day.groups[group][j - 1] : std::string();
  };
  for (const auto& p : day.plus) {
    if (p.unused || !p.on_file) continue;
    const auto v = static_cast<float>(p.number);
    if (p.kind == PluKind::Plain) {
      add(v, p.name);
      continue;
    }
    for (int j = 1; j <= day.group_size; ++j) {
      const std::string first = name_at(p.group_a, j);
      if (first.empty()) continue;
      // Left to right in single precision, as the conversion computes it.
      const float with_first = v + static_cast<float>(j) / 10.0f;
      if (p.kind == PluKind::OneLevel) {
        add(with_first, p.name + first);
        continue;
      }
      for (int j2 = 1; j2 <= day.group_size; ++j2) {
        const std::string second = name_at(p.group_b, j2);
        if (!second.empty()) add(with_first + static_cast<float>(j2) / 1000.0f, p.name + first + " " + second);
      }
    }
  }
  return file;
}

}  // namespace kv::regsim
