/*
 * Registers the internal total definitions as a kvdump view, with the codec decoding each record
 * and definition_row laying it out. The stem comes from the store file's own header, which
 * kvintdef also uses when it writes the file.
 */
#include "tools/kvdump_internal.h"

#include "storefiles/internal_definition_file.h"

namespace kv::tools {
namespace {

// Cells follow the column list below: description fills "note", and the two formulas fill "value"
// and "condition". The file code is a single character, so it is wrapped in a string.
Row definition_row(const storefiles::InternalDefinition& d) {
  return {std::string(1, d.file_code), d.name, d.selection, d.description, d.value_formula,
          d.condition_formula,         d.spare};
}

}  // namespace

void add_internal_dumps(DumpRegistry& registry) {
  registry.add(storefiles::kInternalDefinitionStem,
               codec_view<storefiles::InternalDefinitionCodec>("definitions",
                                                               {{"file", Form::Text},
                                                                {"name", Form::Text},
                                                                {"selection", Form::Text},
                                                                {"note", Form::Text},
                                                                {"value", Form::Text},
                                                                {"condition", Form::Text},
                                                                {"spare", Form::Text}},
                                                               definition_row));
}

}  // namespace kv::tools
