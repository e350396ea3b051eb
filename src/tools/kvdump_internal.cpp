#include "tools/kvdump_internal.h"

#include <ostream>
#include <vector>

#include "base/run_error.h"
#include "platform/screen.h"
#include "storefiles/internal_definition_file.h"
#include "tools/csv.h"

namespace kv::tools {
namespace {

std::string text(const std::string& bytes) { return csv_text(platform::cp437_text_to_utf8(bytes)); }

std::string definition_line(const storefiles::InternalDefinition& d) {
  return text(std::string(1, d.file_code)) + ',' + text(d.name) + ',' + text(d.selection) + ',' + text(d.description) +
         ',' + text(d.value_formula) + ',' + text(d.condition_formula) + ',' + text(d.spare);
}

}  // namespace

int dump_internal_definitions(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  // A dump must not create the file it is asked for.
  if (!fs.exists(path, platform::PathMode::Exact)) {
    err << "kvdump: " << path << ": no such file\n";
    return 1;
  }
  try {
    auto file = fs.open_records(path, storefiles::kInternalDefinitionLength, platform::PathMode::Exact);
    out << "record,file,name,selection,note,value,condition,spare\n";
    std::vector<char> record(storefiles::kInternalDefinitionLength);
    const std::int64_t count = file->record_count();
    for (std::int64_t n = 1; n <= count; ++n) {
      file->read(n, record.data());
      out << n << ',' << definition_line(storefiles::decode_internal_definition(record.data())) << '\n';
    }
  } catch (const RunError& e) {
    err << "kvdump: " << path << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

void add_internal_dumps(DumpRegistry& registry) { registry.add("KVDintrn", dump_internal_definitions); }

}  // namespace kv::tools
