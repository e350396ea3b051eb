/*
 * Compiles a text of internal total definitions into the KVDintrn store file. run_kvintdef parses
 * the text into a map from record number to definition, has formula_faults check the formulas, and
 * then encodes the records from 1 to the highest number used. Texts are turned into code page 437
 * while parsing, so length limits, the formula check and the file all work on the same bytes; they
 * go back to UTF-8 only for messages. Nothing is written until parsing has succeeded and the
 * formulas have passed or --force was given.
 */
#include "tools/kvintdef.h"

#include <charconv>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "base/run_error.h"
#include "formula/check.h"
#include "frame/command_line.h"
#include "platform/console/cp437.h"
#include "platform/console/screen.h"
#include "storefiles/layout.h"
#include "storefiles/store_path.h"

namespace kv::tools {
namespace {

constexpr platform::ProgramTexts kTexts{
    "kvintdef", "--data-dir DIR --ext EXT [--force] DEFINITIONS",
    "Writes the internal total definitions KVDintrn of a store.\n"
    "DEFINITIONS: one total a line (# starts a comment):\n"
    "  total N FILE \"NAME\" value=\"FORMULA\" [when=\"FORMULA\"] [select=\"TEXT\"] [note=\"TEXT\"]\n"
    "N 1-100, FILE inventory|payroll|items|hourly|off or a one-character code, NAME up to 10\n"
    "characters, formulas up to 50 (operators as typed: + - * / ^ = < > ( ) ≡ Θ ∩ ╪ ≤ ≥).\n"
    "A formula that fails on every record is refused (exit 2) unless --force.\n"};

constexpr platform::OptionSpec kOptions[] = {
    {"data-dir", 'd', "DIR", "the store's data directory (with or without a trailing /)"},
    {"ext", 'e', "EXT", "the store extension (\"005\")"},
    {"force", 'f', nullptr, "write formulas that fail, with a warning (they count as 0)"},
};

// The job's store files by file code, and the totals that take part.
constexpr int kFirstFile = storefiles::kInventoryFile, kLastFile = storefiles::kHourlyFile, kTotalsComputed = 50;

// The kinds of the fields of store file 1-4, as the job reads them.
formula::FieldKinds field_kinds(int file) {
  // The lambda owns the loaded layout, so the returned function stays usable after this call ends.
  return [layout = storefiles::FieldLayout::load(file)](int field) {
    return static_cast<formula::FieldKind>(type_code(layout.type(field)));
  };
}

// The file a total is computed on (1-4), or 0 when the job never computes it.
int computed_on(int record, const storefiles::InternalDefinition& d) {
  // NONE anywhere in the selection text takes a total out, and so does a record number above 50.
  if (record > kTotalsComputed || d.selection.find("NONE") != std::string::npos) return 0;
  // Code '3' gives 3. Any other character, such as 'A' (17) or '0' (0), falls outside the file
  // range and gives 0.
  const int file = d.file_code - '0';
  return file >= kFirstFile && file <= kLastFile ? file : 0;
}

// One piece of a statement. Both value="A" and "A" are quoted; only the key tells them apart, and
// parse_total uses that to recognise the name.
struct Word {
  std::string key;  // "key" of key="text"; empty for a plain word
  std::string text;
  bool quoted = false;
};

// Splits a line at blanks outside quotes. A # has no special meaning here, because comment lines
// are dropped before the call; after a statement it would be read as a word.
std::vector<Word> words_of(const std::string& line, const std::string& where) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    Word w;
    // Whichever comes first decides the kind of word. In value="A + B" the quote comes before any
    // blank, so the part before it is the key and the blanks inside the quotes belong to the text.
    const std::size_t end = line.find_first_of(" \t\r\"", i);
    if (end != std::string::npos && line[end] == '"') {
      w.key = line.substr(i, end - i);
      // Text touching an opening quote must end in =, which is then cut off: "value=" becomes the
      // key "value", while abc"x" is refused.
      if (!w.key.empty() && w.key.back() != '=') throw std::invalid_argument(where + ": a quote inside " + w.key);
      if (!w.key.empty()) w.key.pop_back();
      const std::size_t close = line.find('"', end + 1);
      if (close == std::string::npos) throw std::invalid_argument(where + ": unclosed quote");
      w.text = line.substr(end + 1, close - end - 1);
      w.quoted = true;
      i = close + 1;
    } else {
      w.text = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? line.size() : end;
    }
    words.push_back(std::move(w));
  }
  return words;
}

// UTF-8 text to code page 437 bytes.
std::string to_cp437(const std::string& text, const std::string& where) {
  // Plain ASCII bytes are copied as they are; each longer sequence must map to exactly one code
  // page byte or the line is refused.
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += text[i++];
      continue;
    }
    // The lead byte gives the sequence length. ≤ starts with 0xE2, so three bytes are taken and
    // become one.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const auto byte = platform::utf8_to_cp437(std::string_view(text).substr(i, length));
    if (!byte) throw std::invalid_argument(where + ": \"" + text.substr(i, length) + "\" is not in code page 437");
    out += static_cast<char>(*byte);
    i += length;
  }
  return out;
}

// The known words become digits, which computed_on later turns back into file numbers. Any other
// single character is kept as the code, and such a total is then checked as one the job does not
// compute.
char file_code(const std::string& word, const std::string& where) {
  static const std::map<std::string, char> kFiles = {
      {"inventory", '1'}, {"payroll", '2'}, {"items", '3'}, {"hourly", '4'}, {"off", '0'}};
  if (const auto found = kFiles.find(word); found != kFiles.end()) return found->second;
  if (word.size() == 1) return word[0];
  throw std::invalid_argument(where + ": unknown file " + word);
}

// Refuses a text that is too long instead of cutting it, since a shortened formula would mean
// something else. The length must be taken after to_cp437: A≤B is five bytes in UTF-8 but three
// here.
std::string limited(const std::string& text, std::size_t width, const char* what, const std::string& where) {
  if (text.size() > width) {
    throw std::invalid_argument(where + ": " + what + " is " + std::to_string(text.size()) + " bytes, at most " +
                                std::to_string(width));
  }
  return text;
}

// Turns the words of one statement into a record number and its definition. The first four words
// have fixed places, and the options after them may come in any order; when one is repeated, the
// last counts.
std::pair<int, storefiles::InternalDefinition> parse_total(const std::vector<Word>& w, const std::string& where) {
  if (w.size() < 4 || !w[3].quoted || !w[3].key.empty()) {
    throw std::invalid_argument(where + ": total N FILE \"NAME\" value=\"FORMULA\" ...");
  }
  int record = 0;
  const std::string& n = w[1].text;
  const auto parsed = std::from_chars(n.data(), n.data() + n.size(), record);
  if (parsed.ec != std::errc{} || parsed.ptr != n.data() + n.size() || record < 1 || record > kDefinitionRecords) {
    throw std::invalid_argument(where + ": " + n + " is not a record number from 1 to 100");
  }
  storefiles::InternalDefinition d;
  d.file_code = file_code(w[2].text, where);
  d.name = limited(to_cp437(w[3].text, where), storefiles::kInternalNameLength, "the name", where);
  // Stands when the statement has no when= option; a constant 1 in place of a test.
  d.condition_formula = "1";
  bool has_value = false;
  for (std::size_t i = 4; i < w.size(); ++i) {
    if (!w[i].quoted) throw std::invalid_argument(where + ": " + w[i].text + " is not key=\"text\"");
    const std::string text = to_cp437(w[i].text, where);
    if (w[i].key == "value") {
      d.value_formula = limited(text, storefiles::kFormulaLength, "the value formula", where);
      has_value = true;
    } else if (w[i].key == "when") {
      d.condition_formula = limited(text, storefiles::kFormulaLength, "the condition", where);
    } else if (w[i].key == "select") {
      d.selection = limited(text, storefiles::kFormulaLength, "the selection text", where);
    } else if (w[i].key == "note") {
      d.description = limited(text, storefiles::kFormulaLength, "the note", where);
    } else {
      throw std::invalid_argument(where + ": unknown option " + w[i].key);
    }
  }
  if (!has_value) throw std::invalid_argument(where + ": no value=\"FORMULA\"");
  return {record, d};
}

}  // namespace

// Parses the whole text or throws at the first bad line. The map keeps the totals sorted by record
// number whatever their order in the text, and both formula_faults and the writing step depend on
// that. lines may be null; otherwise it receives the line on which each record was defined.
std::map<int, storefiles::InternalDefinition> parse_internal_definitions(const std::string& text,
                                                                         std::map<int, int>* lines) {
  std::map<int, storefiles::InternalDefinition> totals;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number);
    const std::size_t first = line.find_first_not_of(" \t\r");
    // Skipping empty lines here also guarantees that words_of returns at least one word, which the
    // w[0] below needs.
    if (first == std::string::npos || line[first] == '#') continue;
    const std::vector<Word> w = words_of(line, where);
    if (w[0].quoted || w[0].text != "total") throw std::invalid_argument(where + ": unknown statement " + w[0].text);
    auto [record, definition] = parse_total(w, where);
    // emplace leaves an existing entry alone and reports false, so a repeated record number is an
    // error and not a silent replacement.
    if (!totals.emplace(record, definition).second) {
      throw std::invalid_argument(where + ": record " + std::to_string(record) + " is defined twice");
    }
    if (lines) (*lines)[record] = number;
  }
  return totals;
}

// Collects every failing formula instead of stopping at the first, so one run reports them all.
// lines may lack a record, and its message then starts without a line number.
std::vector<std::string> formula_faults(const std::map<int, storefiles::InternalDefinition>& totals,
                                        const std::map<int, int>& lines) {
  std::vector<std::string> faults;
  // One slot table per store file, filled in the job's order: record after
  // record, the value formula before the condition.
  std::map<int, formula::SlotTable> file_slots;
  for (const auto& [record, d] : totals) {
    const int file = computed_on(record, d);
    formula::SlotTable own;
    // Totals on the same file share a slot table, so what one formula leaves there is seen by the
    // next. A total that is not computed gets a table of its own and cannot disturb the others.
    formula::SlotTable& slots = file != 0 ? file_slots[file] : own;
    for (const auto& [what, text] : {std::pair<const char*, const std::string&>{"value formula", d.value_formula},
                                     {"condition", d.condition_formula}}) {
      // Field kinds are supplied only when the total is tied to a store file; otherwise the
      // checker gets an empty function.
      const auto fault = formula::check(text, slots, file != 0 ? field_kinds(file) : formula::FieldKinds());
      if (!fault) continue;
      const auto line = lines.find(record);
      faults.push_back((line != lines.end() ? "line " + std::to_string(line->second) + ": " : std::string()) +
                       "total " + std::to_string(record) + ": the " + what + " \"" +
                       platform::cp437_text_to_utf8(text) + "\" fails at character " + std::to_string(fault->position) +
                       ": " + fault->reason);
    }
  }
  return faults;
}

// Exit status 2 means the command's text or formulas were refused, 1 that a file was missing or a
// run error occurred, 0 that the file was written.
int run_kvintdef(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const platform::CommandLine line = platform::read_command_line(args, kTexts, kOptions, out, err);
  if (line.exit_status) return *line.exit_status;
  if (line.operands.size() != 1) {
    return platform::usage_error(
        kTexts, line.operands.empty() ? "no definitions file named" : "only one definitions file, please", err);
  }
  const std::string data_dir = platform::directory_prefix(line.value("data-dir"));
  const std::string ext = line.value("ext");
  const std::string path = line.operands[0];
  try {
    const auto text = fs.read_file(path, platform::PathMode::Exact);
    if (!text) {
      err << "kvintdef: " << path << ": no such file\n";
      return 1;
    }
    std::map<int, int> lines;
    const auto totals = parse_internal_definitions(*text, &lines);
    const bool force = line.has("force");
    const std::vector<std::string> faults = formula_faults(totals, lines);
    for (const std::string& fault : faults) {
      // Faults are printed with or without --force; the option only changes the ending of the
      // message and whether the run goes on. It does not excuse malformed statements, which have
      // already thrown by now.
      err << "kvintdef: " << path << ": " << fault << (force ? " (written anyway: it counts as 0)" : "") << "\n";
    }
    if (!faults.empty() && !force) {
      err << "kvintdef: nothing written: correct the formulas, or write them as they are with --force\n";
      return 2;
    }
    // The map is sorted, so its last key is the highest record. Totals 1 and 3 give three records,
    // and an empty text gives an empty file.
    const int records = totals.empty() ? 0 : totals.rbegin()->first;
    std::string bytes(static_cast<std::size_t>(records) * storefiles::kInternalDefinitionLength, ' ');
    for (int r = 1; r <= records; ++r) {
      const auto found = totals.find(r);
      // A number the text skips still needs its record, because a total is found by position; it
      // is encoded from a default definition.
      const storefiles::InternalDefinition d = found != totals.end() ? found->second : storefiles::InternalDefinition{};
      storefiles::encode_internal_definition(
          d, bytes.data() + static_cast<std::size_t>(r - 1) * storefiles::kInternalDefinitionLength);
    }
    const std::string target = storefiles::store_file_path(data_dir, storefiles::kInternalDefinitionStem, ext);
    // Must come before the replacement, so that a refused target keeps its contents.
    storefiles::refuse_unplain_store_file(fs, target);
    fs.replace_file(target, bytes);
    out << fs.resolve(target) << ": " << totals.size() << " internal totals in " << records << " records\n";
    return 0;
  } catch (const std::invalid_argument& e) {
    err << "kvintdef: " << path << ": " << e.what() << "\n";
    return 2;
  } catch (const RunError& e) {
    err << "kvintdef: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace kv::tools
