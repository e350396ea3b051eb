/*
 * Describes four posting files to kvdump as pairs of a column list and a row function. codec_view
 * joins each pair with the codec of its file, and add_finpost_dumps registers the result under the
 * file's stem. A row function must give its cells in the order of its column list, so a change to
 * one side needs the same change to the other.
 */
#include "tools/kvdump_finpost.h"

#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"

namespace kv::tools {
namespace {

// Makes a one-character string even of a space, so a blank mark still fills its cell.
std::string mark(char c) { return std::string(1, c); }

// Eight calendar columns come first, then one money column for each financial field. The names are
// generated, field1 onward, and the loop must run over the same range as the one in fin_row.
std::vector<Column> fin_columns() {
  std::vector<Column> columns = {{"date", Form::Text},        {"period", Form::Whole}, {"week", Form::Whole},
                                 {"day", Form::Text},         {"reached", Form::Mark}, {"status", Form::Mark},
                                 {"period_mark", Form::Mark}, {"field90", Form::Text}};
  for (int f = 1; f <= storefiles::kFinancialFields; ++f) columns.push_back({"field" + std::to_string(f), Form::Money});
  return columns;
}

Row fin_row(const storefiles::FinRecord& r) {
  Row row = {r.date_text(),     std::int64_t{r.period()}, std::int64_t{r.week()}, r.day_name(),
             mark(r.reached()), mark(r.status()),         mark(r.period_mark()),  r.field90()};
  for (int f = 1; f <= storefiles::kFinancialFields; ++f) {
    // Fields up to kDoubleFields go in as field() returns them. The later ones are narrowed to
    // float, so their cells are built from a single-precision value.
    if (f <= storefiles::kDoubleFields)
      row.emplace_back(r.field(f));
    else
      row.emplace_back(static_cast<float>(r.field(f)));
  }
  return row;
}

Row definition_row(const storefiles::FieldDefinition& d) {
  return {d.name, mark(d.over_short_flag), mark(d.over_short_sign), d.reference, d.percentage, d.spare};
}

// The two numbers are widened to 64 bits for their Whole columns, and the characters become
// one-character texts.
Row instruction_row(const storefiles::Instruction& i) {
  return {std::int64_t{i.target_field}, mark(i.sign), std::int64_t{i.pos_record}, mark(i.selector), i.spare};
}

Row pos_row(const storefiles::PosTotal& t) { return {t.name, t.count, t.amount}; }

}  // namespace

void add_finpost_dumps(DumpRegistry& registry) {
  registry.add("KVDFIN", codec_view<storefiles::FinCodec>("days", fin_columns(), fin_row));
  registry.add("KVDDFINA", codec_view<storefiles::DefinitionCodec>("definitions",
                                                                   {{"name", Form::Text},
                                                                    {"over_short_flag", Form::Mark},
                                                                    {"over_short_sign", Form::Mark},
                                                                    {"reference", Form::Text},
                                                                    {"percentage", Form::Number},
                                                                    {"spare", Form::Text}},
                                                                   definition_row));
  registry.add("KVDDFINB", codec_view<storefiles::InstructionCodec>("instructions",
                                                                    {{"target_field", Form::Whole},
                                                                     {"sign", Form::Mark},
                                                                     {"pos_record", Form::Whole},
                                                                     {"selector", Form::Mark},
                                                                     {"spare", Form::Text}},
                                                                    instruction_row));
  registry.add("KVDPOS",
               codec_view<storefiles::PosCodec>(
                   "totals", {{"name", Form::Text}, {"count", Form::Number}, {"amount", Form::Money}}, pos_row));
}

}  // namespace kv::tools
