/*
 * Reads a set-up text and writes two store files from it. run_kvfinsetup loads the POS total
 * names, parse_fin_setup splits each line into words and hands it to apply_field or apply_post,
 * and the finished FinSetup is encoded into two blocks of fixed-length records. The whole text is
 * parsed before anything is written, so a bad line leaves both files as they were. Errors in the
 * text travel as std::invalid_argument with the line number in front and end in exit status 2.
 */
#include "tools/kvfinsetup.h"

#include <cctype>
#include <charconv>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "base/fixed_text.h"
#include "base/run_error.h"
#include "frame/command_line.h"
#include "storefiles/store_path.h"

namespace kv::tools {

namespace {

constexpr std::size_t kNameWidth = 20;

constexpr platform::ProgramTexts kTexts{
    "kvfinsetup", "--data-dir DIR --ext EXT SETUP",
    "Writes the field definition file KVDDFINA and the instruction file KVDDFINB of a store.\n"
    "SETUP statements, one a line (# starts a comment):\n"
    "  field N \"NAME\" [os=Y|N] [sign=D|+] [pct=P]   definition of financial field N (1-85)\n"
    "  post N +|- A|C TOTAL                         add POS total TOTAL into field N\n"
    "TOTAL is #R (POS record R) or \"NAME\" as in KVDPOS; \"PREFIX*\" takes the first name with that\n"
    "beginning.\n"};

constexpr platform::OptionSpec kOptions[] = {
    {"data-dir", 'd', "DIR", "the store's data directory (with or without a trailing /)"},
    {"ext", 'e', "EXT", "the store extension (\"005\")"},
};

// Words of a line; a word in double quotes may hold spaces.
std::vector<std::string> words_of(const std::string& line, int number) {
  // A carriage return counts as a blank, so lines ending in CR LF parse the same. A # starts a
  // comment only where a word would begin; inside a word or quotes it is ordinary text.
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '#' && !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
      break;  // a comment; "#R" names a POS record
    } else if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos)
        throw std::invalid_argument("line " + std::to_string(number) + ": unclosed quote");
      // The opening quote stays on the word as a marker and the closing one is dropped. The
      // statement functions test for it to tell a name from a plain word, so "NET SALES" arrives
      // as one word with a leading quote.
      words.push_back("\"" + line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      std::size_t end = line.find_first_of(" \t\r", i);
      if (end == std::string::npos) end = line.size();
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

// The whole word must be digits with at most a leading minus: "12x", "+5" and an empty word are
// refused, as is a value outside low to high, both ends allowed.
int whole_number(const std::string& word, int low, int high, const std::string& where) {
  int value = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  if (result.ec != std::errc{} || result.ptr != word.data() + word.size() || value < low || value > high) {
    throw std::invalid_argument(where + ": " + word + " is not a number from " + std::to_string(low) + " to " +
                                std::to_string(high));
  }
  return value;
}

std::string padded(const std::string& text) { return fixed_width(text, kNameWidth); }

// Returns a record number counted from 1. The #R form is taken as given, without a look at
// pos_names, and its upper limit of 32767 is what the instruction's 16-bit field can hold.
int pos_record_of(const std::string& word, const std::vector<std::string>& pos_names, const std::string& where) {
  if (!word.empty() && word[0] == '#') return whole_number(word.substr(1), 0, 32767, where);
  if (word.empty() || word[0] != '"') throw std::invalid_argument(where + ": a POS total is #R or \"NAME\"");
  std::string name = word.substr(1);
  const bool prefix = !name.empty() && name.back() == '*';
  if (prefix) name.pop_back();
  for (std::size_t r = 0; r < pos_names.size(); ++r) {
    const std::string& have = pos_names[r];
    // The first match wins. With the names GROSS, NET SALES 1 and NET SALES 2, "NET SALES*"
    // compares nine characters and gives record 2. Without the star both names are brought to the
    // same width first, so the whole name must agree.
    if (prefix ? have.compare(0, name.size(), name) == 0 : padded(have) == padded(name)) {
      return static_cast<int>(r + 1);
    }
  }
  throw std::invalid_argument(where + ": no POS total \"" + word.substr(1) + "\"");
}

// Changes the definition in place: the name is always replaced, while flag, sign and percentage
// keep their earlier values unless an option names them. A second statement for the same field
// therefore builds on the first.
void apply_field(const std::vector<std::string>& w, FinSetup& setup, const std::string& where) {
  if (w.size() < 3 || w[2].empty() || w[2][0] != '"') throw std::invalid_argument(where + ": field N \"NAME\" ...");
  const int f = whole_number(w[1], 1, storefiles::kCreatedDefinitions, where);
  storefiles::FieldDefinition& d = setup.definitions[static_cast<std::size_t>(f - 1)];
  d.name = w[2].substr(1);
  for (std::size_t i = 3; i < w.size(); ++i) {
    const std::string& option = w[i];
    if (option == "os=Y" || option == "os=N") {
      d.over_short_flag = option[3];
    } else if (option == "sign=D" || option == "sign=+") {
      // A plus is stored as a space; only D is stored as its own letter.
      d.over_short_sign = option[5] == 'D' ? 'D' : ' ';
    } else if (option.rfind("pct=", 0) == 0) {
      std::istringstream in(option.substr(4));
      float pct = 0;
      // The number must use up the whole text: "pct=7.5" is taken, "pct=7.5x" stops before the x
      // and is refused.
      if (!(in >> pct) || !in.eof()) throw std::invalid_argument(where + ": bad percentage " + option);
      d.percentage = pct;
    } else {
      throw std::invalid_argument(where + ": unknown option " + option);
    }
  }
}

// Appends one instruction, so instructions keep the order of the text and a repeated statement
// posts twice.
void apply_post(const std::vector<std::string>& w, const std::vector<std::string>& pos_names, FinSetup& setup,
                const std::string& where) {
  if (w.size() != 5) throw std::invalid_argument(where + ": post N +|- A|C TOTAL");
  storefiles::Instruction i;
  // The range check comes before the narrowing, so the cast cannot change the value.
  i.target_field = static_cast<std::int16_t>(whole_number(w[1], 1, storefiles::kCreatedDefinitions, where));
  if (w[2] != "+" && w[2] != "-") throw std::invalid_argument(where + ": the sign is + or -");
  i.sign = w[2][0];
  if (w[3] != "A" && w[3] != "C") throw std::invalid_argument(where + ": A (amount) or C (count)");
  i.selector = w[3][0];
  i.pos_record = static_cast<std::int16_t>(pos_record_of(w[4], pos_names, where));
  setup.instructions.push_back(i);
}

}  // namespace

// Starts from the standard definitions, which is why fields the text does not mention are still
// written. Definition f sits at index f - 1, and apply_field relies on that.
FinSetup parse_fin_setup(const std::string& text, const std::vector<std::string>& pos_names) {
  FinSetup setup;
  for (int f = 1; f <= storefiles::kCreatedDefinitions; ++f)
    setup.definitions.push_back(storefiles::created_definition(f));
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number in a message is the line's place in
    // the text.
    ++number;
    const std::vector<std::string> w = words_of(line, number);
    if (w.empty()) continue;
    const std::string where = "line " + std::to_string(number);
    if (w[0] == "field") {
      apply_field(w, setup, where);
    } else if (w[0] == "post") {
      apply_post(w, pos_names, setup, where);
    } else {
      throw std::invalid_argument(where + ": unknown statement " + w[0]);
    }
  }
  return setup;
}

int run_kvfinsetup(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  const platform::CommandLine line = platform::read_command_line(args, kTexts, kOptions, out, err);
  if (line.exit_status) return *line.exit_status;
  if (line.operands.size() != 1) {
    return platform::usage_error(kTexts,
                                 line.operands.empty() ? "no set-up file named" : "only one set-up file, please", err);
  }
  const std::string data_dir = platform::directory_prefix(line.value("data-dir"));
  const std::string ext = line.value("ext");
  const std::string setup_path = line.operands[0];
  try {
    const auto text = fs.read_file(setup_path, platform::PathMode::Exact);
    if (!text) {
      err << "kvfinsetup: " << setup_path << ": no such file\n";
      return 1;
    }
    std::vector<std::string> names;
    const std::string pos_path = storefiles::store_file_path(data_dir, "KVDPOS", ext);
    // Without KVDPOS the name list stays empty: #R still works, but a quoted name fails as an
    // unknown total.
    if (fs.exists(pos_path)) {
      storefiles::PosFile pos(fs, pos_path);
      // Read in record order, so that names[r - 1] belongs to record r, as pos_record_of expects.
      for (std::int64_t r = 1; r <= pos.record_count(); ++r) names.push_back(pos.read(r).name);
    }
    const FinSetup setup = parse_fin_setup(*text, names);

    // One block for all records, each encoded at its index times the record length. With no post
    // statements the instruction block is empty and is written that way.
    std::string definitions(setup.definitions.size() * storefiles::kDefinitionRecordLength, ' ');
    for (std::size_t f = 0; f < setup.definitions.size(); ++f) {
      storefiles::encode_definition(setup.definitions[f], definitions.data() + f * storefiles::kDefinitionRecordLength);
    }
    std::string instructions(setup.instructions.size() * storefiles::kInstructionRecordLength, ' ');
    for (std::size_t j = 0; j < setup.instructions.size(); ++j) {
      storefiles::encode_instruction(setup.instructions[j],
                                     instructions.data() + j * storefiles::kInstructionRecordLength);
    }
    const std::string a_path = storefiles::store_file_path(data_dir, "KVDDFINA", ext);
    const std::string b_path = storefiles::store_file_path(data_dir, "KVDDFINB", ext);
    // Both targets are checked before either is replaced, so a refusal of the second does not
    // leave the first already rewritten.
    for (const std::string& path : {a_path, b_path}) storefiles::refuse_unplain_store_file(fs, path);
    fs.replace_file(a_path, definitions);
    fs.replace_file(b_path, instructions);
    out << fs.resolve(a_path) << ": " << setup.definitions.size() << " field definitions\n"
        << fs.resolve(b_path) << ": " << setup.instructions.size() << " instructions\n";
    return 0;
  } catch (const std::invalid_argument& e) {
    err << "kvfinsetup: " << setup_path << ": " << e.what() << "\n";
    return 2;
  } catch (const RunError& e) {
    err << "kvfinsetup: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace kv::tools
