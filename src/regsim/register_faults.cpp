#include "regsim/register_faults.h"

#include <charconv>
#include <map>
#include <stdexcept>

namespace kv::regsim {
namespace {

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon - from));
    if (colon == std::string::npos) return parts;
    from = colon + 1;
  }
}

int number(const std::string& text, const std::string& fault) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw std::invalid_argument("fault \"" + fault + "\": \"" + text + "\" is not a number");
  }
  return value;
}

int table(const std::string& text, const std::string& fault) { return text == "*" ? -1 : number(text, fault); }

struct Shape {
  FaultKind kind;
  int required;  // arguments after the name
  int optional;
};

const std::map<std::string, Shape>& shapes() {
  static const std::map<std::string, Shape> known = {
      {"corrupt", {FaultKind::Corrupt, 2, 1}},          {"sequence", {FaultKind::Sequence, 2, 1}},
      {"block-silence", {FaultKind::Silence, 2, 1}},    {"babble", {FaultKind::Babble, 2, 0}},
      {"error-block", {FaultKind::ErrorBlock, 1, 1}},   {"corrupt-header", {FaultKind::CorruptHeader, 1, 1}},
      {"enquiry-junk", {FaultKind::EnquiryJunk, 1, 1}}, {"no-end", {FaultKind::NoEnd, 1, 0}},
  };
  return known;
}

}  // namespace

Fault parse_fault(const std::string& name, const std::string& setting) {
  const std::string text = setting.empty() ? name : name + "=" + setting;
  auto parts = split(setting);
  if (setting.empty()) parts.clear();
  parts.insert(parts.begin(), name);
  const auto shape = shapes().find(name);
  if (shape == shapes().end()) throw std::invalid_argument("unknown fault \"" + text + "\"");
  const int args = static_cast<int>(parts.size()) - 1;
  if (args < shape->second.required || args > shape->second.required + shape->second.optional) {
    throw std::invalid_argument("fault \"" + text + "\": wrong number of arguments");
  }
  Fault f;
  f.kind = shape->second.kind;
  auto arg = [&](int i) { return parts[static_cast<std::size_t>(i)]; };
  switch (f.kind) {
    case FaultKind::Corrupt:
    case FaultKind::Sequence:
    case FaultKind::Silence:
    case FaultKind::Babble:
      f.table = table(arg(1), text);
      f.block = number(arg(2), text);
      if (args > 2) f.times = number(arg(3), text);
      break;
    case FaultKind::ErrorBlock:
    case FaultKind::CorruptHeader:
      f.table = table(arg(1), text);
      if (args > 1) f.times = number(arg(2), text);
      break;
    case FaultKind::EnquiryJunk:
      f.times = number(arg(1), text);
      if (args > 1) f.lines = number(arg(2), text);
      break;
    case FaultKind::NoEnd:
      f.table = table(arg(1), text);
      break;
  }
  return f;
}

std::vector<Fault> register_faults(const std::map<std::string, std::string>& faults) {
  std::vector<Fault> found;
  for (const auto& [name, value] : faults) {
    if (!shapes().count(name)) continue;
    std::size_t from = 0;
    for (;;) {
      const std::size_t plus = value.find('+', from);
      found.push_back(parse_fault(name, value.substr(from, plus - from)));
      if (plus == std::string::npos) break;
      from = plus + 1;
    }
  }
  return found;
}

bool is_register_fault(const std::string& name) { return shapes().count(name) != 0; }

std::string fault_help() {
  return "  corrupt=T:B[:N]        block B of table T sent with a wrong checksum (N times)\n"
         "  sequence=T:B[:N]       block B of table T sent with a wrong sequence number\n"
         "  block-silence=T:B[:N]  block B of table T not sent\n"
         "  babble=T:B             block B of table T garbled, then junk lines until the next message\n"
         "  error-block=T[:N]      table T's request answered with an error block\n"
         "  corrupt-header=T[:N]   table T's header reply sent with a wrong checksum\n"
         "  enquiry-junk=N[:L]     the first N enquiries answered with L junk lines\n"
         "  no-end=T               table T never ends\n"
         "  (T is a table number or *; blocks count from 1; several settings of one\n"
         "  fault joined with +, as in corrupt=16:2+17:1)\n";
}

}  // namespace kv::regsim
