/*
 * Gives the phases of a run their files and posts their totals. File names are built from one data
 * directory and one store extension, and each open goes through the run's own file system object.
 * The index, the totals file and the text files stay open here until close_files.
 */
#include "convert/convert_run.h"

#include "base/compiled_picture.h"
#include "storefiles/register_table_file.h"
#include "storefiles/store_path.h"

namespace kv::convert {

ConvertRun::ConvertRun(Job& job, platform::FileSystem& fs, std::string data_dir, std::string store_ext, int weekday)
    : job_(job),
      fs_(fs),
      data_dir_(std::move(data_dir)),
      store_ext_(std::move(store_ext)),
      weekday_(weekday),
      index_(fs, storefiles::store_file_path(data_dir_, "kvdindx", store_ext_)),
      pos_(fs, data_dir_, store_ext_, storefiles::PossubForm::Conversion) {}

std::string ConvertRun::path(const std::string& stem) const {
  return storefiles::store_file_path(data_dir_, stem, store_ext_);
}

TableFile ConvertRun::open_table(int table, int record_chars) {
  if (!received(table)) return TableFile();
  return TableFile(fs(), storefiles::register_table_path(data_dir_, table, store_ext_), record_chars);
}

void ConvertRun::mark_pos_update() { mark(std::string(kRevisionLabel) + "," + kPosUpdateOperation); }

void ConvertRun::post(const std::string& name, float count, double amount) {
  static const CompiledPicture posting_picture(kPostingPicture);  // one line for each of up to 1000 totals
  show(posting_picture.format({name, amount, count}));
  post_name_ = name;
  post_count_ = count;
  post_amount_ = amount;
  pos_.possub(post_name_, post_count_, post_amount_, posting_mode_);
}

TextBuffer& ConvertRun::open_text(const std::string& stem) {
  // The reference handed out ends when the same stem is opened again or close_files runs, so a
  // phase must not keep it beyond that.
  auto& slot = texts_[stem];
  slot.reset();  // a file opened again is closed first
  slot = std::make_unique<TextBuffer>(fs().open_output(path(stem)));
  return *slot;
}

void ConvertRun::close_files() {
  // Table files are not closed here: open_table hands them over by value and they belong to the
  // caller.
  index_.close();
  pos_.close();
  texts_.clear();  // each flushes what it still holds
}

}  // namespace kv::convert
