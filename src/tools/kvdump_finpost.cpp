#include "tools/kvdump_finpost.h"

#include <charconv>
#include <ostream>

#include "base/run_error.h"
#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"
#include "tools/csv.h"

namespace kv::tools {

namespace {

// A one-character mark as it stands; a NUL byte (never written) is empty.
std::string csv_mark(char c) {
  if (c == '\0') return {};
  if (c == ',' || c == '"' || c == '\r' || c == '\n') return csv_text(std::string(1, c));
  return std::string(1, c);
}

// Opens the file only when it exists (a dump must not create it), then
// prints the header and one line per whole record.
template <class Codec>
int dump_records(platform::FileSystem& fs, const std::string& path, const std::string& header,
                 std::string (*line)(const typename Codec::Value&), std::ostream& out, std::ostream& err) {
  if (!fs.exists(path, platform::PathMode::Exact)) {
    err << "kvdump: " << path << ": no such file\n";
    return 1;
  }
  try {
    storefiles::RecordFile<Codec> file(fs.open_records(path, Codec::kLength, platform::PathMode::Exact));
    out << header << '\n';
    const std::int64_t count = file.record_count();
    for (std::int64_t n = 1; n <= count; ++n) out << n << ',' << line(file.read(n)) << '\n';
  } catch (const RunError& e) {
    err << "kvdump: " << path << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

std::string fin_header() {
  std::string header = "record,date,period,week,day,reached,status,period_mark,field90";
  for (int f = 1; f <= storefiles::kFinancialFields; ++f) header += "," + std::to_string(f);
  return header;
}

std::string fin_line(const storefiles::FinRecord& r) {
  std::string line = csv_text(r.date_text()) + ',' + std::to_string(r.period()) + ',' + std::to_string(r.week()) + ',' +
                     csv_text(r.day_name()) + ',' + csv_mark(r.reached()) + ',' + csv_mark(r.status()) + ',' +
                     csv_mark(r.period_mark()) + ',' + csv_text(r.field90());
  for (int f = 1; f <= storefiles::kFinancialFields; ++f) {
    line += ',';
    line += f <= storefiles::kDoubleFields ? csv_number(r.field(f)) : csv_number(static_cast<float>(r.field(f)));
  }
  return line;
}

std::string definition_line(const storefiles::FieldDefinition& d) {
  return csv_text(d.name) + ',' + csv_mark(d.over_short_flag) + ',' + csv_mark(d.over_short_sign) + ',' +
         csv_text(d.reference) + ',' + csv_number(d.percentage) + ',' + csv_text(d.spare);
}

std::string instruction_line(const storefiles::Instruction& i) {
  return std::to_string(i.target_field) + ',' + csv_mark(i.sign) + ',' + std::to_string(i.pos_record) + ',' +
         csv_mark(i.selector) + ',' + csv_text(i.spare);
}

std::string pos_line(const storefiles::PosTotal& t) {
  return csv_text(t.name) + ',' + csv_number(t.count) + ',' + csv_number(t.amount);
}

}  // namespace

int dump_financial_totals(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  return dump_records<storefiles::FinCodec>(fs, path, fin_header(), fin_line, out, err);
}

int dump_field_definitions(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  return dump_records<storefiles::DefinitionCodec>(
      fs, path, "record,name,over_short_flag,over_short_sign,reference,percentage,spare", definition_line, out, err);
}

int dump_field_instructions(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  return dump_records<storefiles::InstructionCodec>(fs, path, "record,target_field,sign,pos_record,selector,spare",
                                                    instruction_line, out, err);
}

int dump_pos_totals(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  return dump_records<storefiles::PosCodec>(fs, path, "record,name,count,amount", pos_line, out, err);
}

void add_finpost_dumps(DumpRegistry& registry) {
  registry.add("KVDFIN", dump_financial_totals);
  registry.add("KVDDFINA", dump_field_definitions);
  registry.add("KVDDFINB", dump_field_instructions);
  registry.add("KVDPOS", dump_pos_totals);
}

}  // namespace kv::tools
