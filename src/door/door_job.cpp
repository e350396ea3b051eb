#include "door/door_job.h"

#include "base/number_style.h"
#include "base/run_error.h"
#include "door/do_batch.h"
#include "door/save_file.h"
#include "frame/failure_report.h"

namespace kv::door {

namespace {
constexpr int kPrinterWidth = 132;
constexpr const char* kMenuProgram = "KV0000";
}  // namespace

DoorJob::DoorJob(platform::Env& env, Block& block) : Job(env, block, kDoorProgramName, kDoorVersion) {}

// The door keeps no file open between its steps: every batch and save file
// is read whole, and written as a new file renamed over its name, so that a
// link planted in its place is replaced, never written through.
void DoorJob::close_all_files() {}

void DoorJob::create_when_missing(const std::string& name) {
  if (!fs().exists(name)) fs().replace_name(name, "");
}

void DoorJob::body() {
  if (block().run_state == 2) {
    way_out();
  } else {
    way_back();
  }
}

void DoorJob::way_out() {
  stmt(100, [&] {
    // A cut directory would send the restored suite's files and programs
    // somewhere else, so these two are never cut.
    if (block().data_dir.size() > kSavedTextLength) refuse_long_directory("data directory", block().data_dir.size());
    if (block().program_dir.size() > kSavedTextLength) {
      refuse_long_directory("program directory", block().program_dir.size());
    }
  });
  stmt(200, [&] {
    // Made before it is deleted, so that the deletion cannot fail; an
    // earlier visit's save file is gone before the new one is written, so
    // that a way out that fails never leaves it to be restored.
    fs().replace_name(kSaveFileName, "");
    fs().remove(kSaveFileName);
    step_marker_ = "savecom5";
  });
  stmt(300, [&] {
    std::string records;
    for (Text& text : saved_texts(block())) records += save_record(std::move(text));
    fs().replace_name(kSaveFileName, records);
  });
  stmt(400, [&] {
    close_all_files();
    // The block lives on in the save file only: the door started again
    // finds an empty block and takes its way back in.
    if (fs().exists(env().block_path, platform::PathMode::Exact)) {
      fs().remove(env().block_path, platform::PathMode::Exact);
    }
    screen().cls();
    screen().print_line("DOS door activated...");
  });
  end(0);
}

std::string DoorJob::save_record(Text text) {
  while (text.size() > kSavedTextLength) {
    screen().print_line("Variable exceeded stack limitations. ENTRY TRUNCATED");
    env().speaker->tone(300, 2);
    text.resize(kSavedTextLength);
  }
  return encode_record(text);
}

void DoorJob::refuse_long_directory(const std::string& item, std::size_t length) {
  auto& s = screen();
  s.cls();
  s.print_line("DOS door not activated: the " + item + " is " + std::to_string(length) + " characters long,");
  s.print_line("the save file keeps " + std::to_string(kSavedTextLength) + " at most.");
  diagnose("DOS door not activated: the " + item + " is " + std::to_string(length) +
           " characters long, the save file keeps " + std::to_string(kSavedTextLength) +
           " at most. Use a shorter path (a symbolic link serves).");
  env().speaker->beep();
  s.print_line("");
  s.print_line("PRESS <ENTER> TO CONTINUE...");
  s.dump();
  for (;;) {
    auto key = keyboard().wait(1.0);
    if ((key && *key == "\r") || (!key && keyboard().exhausted())) break;
  }
  s.cls();
  hand_off(kMenuProgram);
}

void DoorJob::way_back() {
  stmt(1000, [&] {
    create_when_missing(kDoBatchName);
    step_marker_ = "do.bat";
    step_marker_ = "do.bat9";
    // A FIFO or a device reads as 0 bytes here and is never opened.
    if (fs().size(kDoBatchName) < kPendingBatchMinBytes)
      security_violation("DO.BAT holds no pending visit (under 3 bytes)");
  });
  stmt(1100, [&] {
    step_marker_ = "do.bat2";
    const std::vector<std::string> lines = batch_lines(fs().read_file(kDoBatchName).value_or(""));
    if (first_line_marks_used_visit(lines.empty() ? std::string() : lines.front())) {
      security_violation("DO.BAT holds no pending visit (its first line begins with rem or REM)");
    }
  });
  stmt(1200, [&] {
    create_when_missing(kSaveFileName);
    step_marker_ = "savecom";
    const std::uint64_t length = fs().size(kSaveFileName);
    if (length < 1) security_violation("savecom is missing or empty");
    // Only a whole save file is restored: one cut short by a failed way out
    // would bring the suite back with half a block.
    if (length != kSaveRecords * kSaveRecordLength) {
      security_violation("savecom holds " + std::to_string(length) + " bytes, not the " +
                         std::to_string(kSaveRecords * kSaveRecordLength) + " of a whole save file");
    }
    const std::string records = fs().read_file(kSaveFileName).value_or("");
    if (records.size() != length) throw RunError(kPathFileAccessError, "savecom changed while it was read");
    saved_.clear();
    for (int r = 0; r < kSaveRecords; ++r) {
      auto text = decode_record(std::string_view(records).substr(r * kSaveRecordLength, kSaveRecordLength));
      if (!text) security_violation("savecom record " + std::to_string(r + 1) + " claims more than 50 characters");
      saved_.push_back(std::move(*text));
    }
  });
  stmt(1300, [&] {
    screen().cls();
    screen().print_line("Returning from DOS door...");
    env().printer->set_width(kPrinterWidth);
  });
  stmt(1400, [&] {
    close_all_files();
    block() = restored_block(block(), saved_);
  });
  stmt(1500, [&] {
    step_marker_ = "do.bat3";
    create_when_missing(kAfterBatchName);
    const std::vector<std::string> after_lines = batch_lines(fs().read_file(kAfterBatchName).value_or(""));
    fs().replace_name(kDoBatchName, used_visit_batch(after_lines));
  });
  stmt(1600, [&] {
    env().speaker->tone(700, 1);
    env().speaker->tone(700, 1);
    screen().print_line("Returning to " + block().next_program + "...");
  });
  stmt(1700, [&] { hand_off(block().next_program); });
}

void DoorJob::diagnose(const std::string& line) {
  if (auto* diagnostics = env().diagnostics) diagnostics->failure(line);
}

void DoorJob::security_violation(const std::string& why) {
  diagnose("DOS door: way back refused: " + why + ".");
  screen().print_line("Security Violation...");
  env().speaker->beep();
  env().speaker->beep();
  end(0);
}

TrapAction DoorJob::trap(const RunError& error, int line) {
  auto& s = screen();
  s.print_line("security violation");
  env().speaker->tone(100, 4);
  s.print_line(print_item(static_cast<float>(error.number())));
  s.print_line(print_item(static_cast<float>(line)));
  s.print_line(step_marker_);
  diagnose("DOS door, step " + (step_marker_.empty() ? std::string("start") : step_marker_) + ": " +
           failure_cause(block(), error, line));
  end(0);
}

int run_door_job(platform::Env& env, Block& block) {
  DoorJob job(env, block);
  return run_job(job);
}

}  // namespace kv::door
