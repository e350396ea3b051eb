// What the phases of one conversion run share: the job (its statements run
// under the job's trap), the devices, the current store's names, the table
// index, the POS totals and the job-wide POSSUB variables.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "convert/table_file.h"
#include "convert/table_selection.h"
#include "convert/text_buffer.h"
#include "frame/job.h"
#include "storefiles/possub.h"
#include "storefiles/table_index.h"

namespace kv::convert {

// The revision label before the comma of the operation marker.
constexpr const char* kRevisionLabel = "6.0:031";
constexpr const char* kPosUpdateOperation = "4 4 5 update ";
// The picture of the screen line shown before each POS total is posted.
constexpr const char* kPostingPicture = "\\                             \\  amt= #######.##  cnt= ####### ";

class ConvertRun {
 public:
  // Every file goes through `fs` (the run's held changes of the store).
  ConvertRun(Job& job, platform::FileSystem& fs, std::string data_dir, std::string store_ext, int weekday);

  Job& job() { return job_; }
  Block& block() { return job_.block(); }
  platform::FileSystem& fs() { return fs_; }
  platform::Printer& printer() { return *job_.env().printer; }
  const std::string& data_dir() const { return data_dir_; }
  const std::string& store_ext() const { return store_ext_; }
  int weekday() const { return weekday_; }
  storefiles::TableIndex& index() { return index_; }

  // The job's statement seam (frame/statements.h). Under the conversion's
  // trap an overflow or a division by zero abandons a statement and the run
  // goes on with the next one.
  Statements& statements() { return job_; }
  template <class F>
  void stmt(int line, F&& body) {
    statements().stmt(line, std::forward<F>(body));
  }

  void show(std::string_view line) { job_.screen().print_line(line); }
  // Shows without ending the line.
  void show_part(std::string_view text) { job_.screen().print(text); }

  // data directory + stem + "." + store extension.
  std::string path(const std::string& stem) const;
  // Opens the file of register table `table` (storefiles/register_table_file.h)
  // with records of `record_chars` characters. A table this day's poll did
  // not receive reads as an empty table, whatever file an earlier day left.
  TableFile open_table(int table, int record_chars);
  void select_tables(TableSelection selection) { selection_ = std::move(selection); }
  bool received(int table) const { return selection_.received_table(table); }

  // Creates (or empties) the text file data directory + stem + "." +
  // store extension; it stays open until the job closes its files.
  TextBuffer& open_text(const std::string& stem);

  // The operation marker the error handler reports.
  void mark_pos_update();
  void mark(std::string marker) { job_.operation_marker = std::move(marker); }

  // Shows the posting line for the total and posts it through POSSUB with
  // the job-wide variables (the posting mode is whatever the run holds).
  void post(const std::string& name, float count, double amount);
  std::string& posting_mode() { return posting_mode_; }

  void close_files();

 private:
  Job& job_;
  platform::FileSystem& fs_;
  std::string data_dir_;
  std::string store_ext_;
  int weekday_;
  storefiles::TableIndex index_;
  TableSelection selection_;
  storefiles::PosTotals pos_;
  // POSSUB's arguments are the job's own variables, and it changes them.
  std::string post_name_;
  float post_count_ = 0;
  double post_amount_ = 0;
  std::string posting_mode_;
  std::map<std::string, std::unique_ptr<TextBuffer>> texts_;
};

}  // namespace kv::convert
