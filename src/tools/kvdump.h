// kvdump: prints a store file as CSV so its records can be read and
// compared outside the suite.
//
//   kvdump FILE
//
// The kind of file is told by the stem of its name (the last path component
// up to its first "."), without regard to letter case and whatever the
// extension: KVDINVT, KVDPAY, KVDITEM and KVDHOUR are printed through their
// layout tables. Other kinds of file are added by registering a dump
// function for their stem.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "storefiles/layout.h"

namespace kv::tools {

// Prints the file at `path` to `out` and gives the exit status; messages go
// to `err`.
using DumpFunction =
    std::function<int(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err)>;

class DumpRegistry {
 public:
  // `stem` is matched without regard to letter case; a stem added again
  // replaces the earlier dump function.
  void add(std::string_view stem, DumpFunction dump);
  // nullptr when no dump function is registered for the stem.
  const DumpFunction* find(std::string_view stem) const;
  // The registered stems in upper case, in alphabetical order.
  std::vector<std::string> stems() const;

  // A view chosen by an option ("kvdump --calendar FILE") instead of the
  // file's stem.
  void add_view(std::string_view option, DumpFunction dump, std::string help);
  const DumpFunction* find_view(std::string_view option) const;
  // "  --OPTION FILE  help" lines, one per view.
  std::string view_help() const;

 private:
  std::map<std::string, DumpFunction> dumps_;
  std::map<std::string, std::pair<DumpFunction, std::string>, std::less<>> views_;
};

// The four layout-table files.
DumpRegistry standard_dumps();

// The last path component up to its first ".".
std::string file_stem(std::string_view path);

// CSV of a record file through a layout: the line "record,1,2,...,N" (N the
// highest field number), then one line per whole record: its number and its
// fields by number. A and N texts lose their trailing spaces (and NUL bytes)
// and are quoted when they hold a comma, a quote or a line end; numbers are
// written in the shortest decimal form that reads back as the same value.
// Lines end in LF. A missing file is status 1 and is not created.
int dump_with_layout(const storefiles::FieldLayout& layout, platform::FileSystem& fs, const std::string& path,
                     std::ostream& out, std::ostream& err);

// Prints the file at `path` (taken exactly as given) through the dump
// function of its stem; an unknown kind of file is status 2.
int dump_file(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err,
              const DumpRegistry& registry = standard_dumps());

// The program with its arguments (without the program name): --help and
// --version print a short text and give 0; a registered view's option
// followed by one file name prints that view; anything but one file name is
// a usage message on `err` and status 2.
int run_kvdump(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const DumpRegistry& registry = standard_dumps());

}  // namespace kv::tools
