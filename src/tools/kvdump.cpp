#include "tools/kvdump.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ostream>
#include <system_error>

#include "base/run_error.h"
#include "storefiles/store_file.h"
#include "tools/csv.h"

namespace kv::tools {
namespace {

constexpr const char* kUsage =
    "Usage: kvdump FILE\n"
    "Prints a store file as CSV: a header line \"record,1,2,...,N\", then one line per record\n"
    "with its fields by number. The kind of file is told by the name's stem, whatever the\n"
    "extension and letter case:";

std::string upper(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string csv_field(const storefiles::StoreFile& file, int number) {
  using storefiles::FieldType;
  switch (file.layout().type(number)) {
    case FieldType::Text:
    case FieldType::NumberText:
      return csv_text(file.field(number).bytes);
    case FieldType::Integer:
      return csv_number(static_cast<int>(file.integer(number)));
    case FieldType::Single:
      return csv_number(file.single(number));
    case FieldType::Double:
      return csv_number(file.double_number(number));
    case FieldType::None:
      break;
  }
  return {};
}

void write_usage(std::ostream& os, const DumpRegistry& registry) {
  os << kUsage;
  for (const std::string& stem : registry.stems()) os << ' ' << stem;
  os << "\n" << registry.view_help();
}

}  // namespace

void DumpRegistry::add(std::string_view stem, DumpFunction dump) { dumps_[upper(stem)] = std::move(dump); }

const DumpFunction* DumpRegistry::find(std::string_view stem) const {
  const auto it = dumps_.find(upper(stem));
  return it == dumps_.end() ? nullptr : &it->second;
}

std::vector<std::string> DumpRegistry::stems() const {
  std::vector<std::string> result;
  for (const auto& [stem, dump] : dumps_) result.push_back(stem);
  return result;
}

void DumpRegistry::add_view(std::string_view option, DumpFunction dump, std::string help) {
  views_[std::string(option)] = {std::move(dump), std::move(help)};
}

const DumpFunction* DumpRegistry::find_view(std::string_view option) const {
  const auto it = views_.find(option);
  return it == views_.end() ? nullptr : &it->second.first;
}

std::string DumpRegistry::view_help() const {
  std::string text;
  for (const auto& [option, view] : views_) text += "  kvdump " + option + " FILE   " + view.second + "\n";
  return text;
}

DumpRegistry standard_dumps() {
  DumpRegistry registry;
  for (int k = 1; k <= storefiles::kLayoutFileCount; ++k) {
    const storefiles::LayoutTable& table = storefiles::layout_table(k);
    registry.add(table.stem,
                 [&table](platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
                   return dump_with_layout(storefiles::FieldLayout(table), fs, path, out, err);
                 });
  }
  return registry;
}

std::string file_stem(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(name.substr(0, name.find('.')));
}

int dump_with_layout(const storefiles::FieldLayout& layout, platform::FileSystem& fs, const std::string& path,
                     std::ostream& out, std::ostream& err) {
  // Opening a record file creates it when it is missing; a dump must not.
  if (!fs.exists(path, platform::PathMode::Exact)) {
    err << "kvdump: " << path << ": no such file\n";
    return 1;
  }
  try {
    storefiles::StoreFile file(layout, fs.open_records(path, layout.record_length(), platform::PathMode::Exact));
    out << "record";
    for (int f = 1; f <= layout.field_count(); ++f) out << ',' << f;
    out << '\n';
    const std::int64_t count = file.record_count();
    for (std::int64_t n = 1; n <= count; ++n) {
      file.read(n);
      out << n;
      for (int f = 1; f <= layout.field_count(); ++f) out << ',' << csv_field(file, f);
      out << '\n';
    }
  } catch (const RunError& e) {
    err << "kvdump: " << path << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int dump_file(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err,
              const DumpRegistry& registry) {
  const std::string stem = file_stem(path);
  const DumpFunction* dump = registry.find(stem);
  if (dump == nullptr) {
    err << "kvdump: " << path << ": unknown kind of file \"" << stem << "\"\n";
    return 2;
  }
  return (*dump)(fs, path, out, err);
}

int run_kvdump(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const DumpRegistry& registry) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    write_usage(out, registry);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "kvdump 1.0\n";
    return 0;
  }
  if (args.size() == 2) {
    if (const DumpFunction* view = registry.find_view(args[0]); view && !args[1].empty()) {
      return (*view)(fs, args[1], out, err);
    }
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    write_usage(err, registry);
    return 2;
  }
  return dump_file(fs, args[0], out, err, registry);
}

}  // namespace kv::tools
