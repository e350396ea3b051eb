/*
 * Asks for a store, a drive and a printer choice, then lists register table 5 row by row. The
 * answers are kept in the job's block, and the store extension and data directory must be set
 * there before the index and table paths are built from them. The index entry gives both the
 * record width and the number of rows.
 */
#include "convert/table5_utility.h"

#include "base/number_style.h"
#include "base/numeric.h"
#include "base/picture.h"
#include "convert/line_input.h"
#include "convert/table_file.h"
#include "storefiles/register_table_file.h"
#include "storefiles/store_path.h"
#include "storefiles/table_index.h"

namespace kv::convert {
namespace {

constexpr const char* kBanner = " NCR Utility 1 - print table 5 (sys financial) descriptors ";
constexpr int kBlack = 0, kWhite = 7;

}  // namespace

std::string utility_store_ext(const std::string& answer) {
  // Adding 1000 keeps leading zeros: "42" becomes 1042 and gives "042", while "1234" becomes 2234
  // and gives "234".
  const std::string text = str_single(static_cast<float>(val(answer) + 1000));
  return text.size() > 3 ? text.substr(text.size() - 3) : text;
}

void run_table5_utility(Job& job) {
  auto& screen = job.screen();
  Block& block = job.block();
  job.stmt(8000, [&] {
    screen.cls();
    screen.print("       ");
    screen.color(kBlack, kWhite);
    screen.print(kBanner);
    screen.color(kWhite, kBlack);
    screen.print_line("");
    for (int i = 0; i < 3; ++i) screen.print_line("");
  });
  job.stmt(8010, [&] { block.store_ext = utility_store_ext(line_input(screen, job.keyboard(), kStorePrompt)); });
  job.stmt(8020, [&] {
    // Just the first character counts, so "c:" gives "c"; an empty answer leaves the data
    // directory as it was.
    const std::string drive = line_input(screen, job.keyboard(), kDrivePrompt).substr(0, 1);
    if (!drive.empty()) block.data_dir = drive + ":";
  });
  job.stmt(8030, [&] { block.labour_option = line_input(screen, job.keyboard(), kPrinterPrompt); });

  storefiles::TableEntry entry{};
  TableFile table;
  job.stmt(8040, [&] {
    storefiles::TableIndex index(job.fs(), storefiles::store_file_path(block.data_dir, "kvdindx", block.store_ext));
    entry = index.lookup(5);
    screen.print_line("Table 5 width : " + print_item(entry.record_length));
    table = TableFile(job.fs(), storefiles::register_table_path(block.data_dir, 5, block.store_ext),
                      2 * whole_within(entry.record_length, 0, 255));
  });
  const bool to_printer = block.labour_option == "y" || block.labour_option == "Y";
  // The count comes from the index, not the file, so rows past the file's end are still listed,
  // with zeros and an empty name.
  const auto last = whole_within(entry.record_count, std::int64_t{0}, std::int64_t{32767});
  for (std::int64_t r = 1; r <= last; ++r) {
    job.stmt(8100, [&] {
      const TableRecord record = table.record(r);
      // The amount is held in cents: digits 000012345 become 123.45.
      const std::string line =
          format_picture(kListingPicture, {static_cast<float>(r), record.name(23, 42), record.digits(13, 21) / 100,
                                           static_cast<float>(record.digits(7, 11))});
      screen.print_line(line);
      if (to_printer) job.env().printer->write(line + "\r\n");
    });
  }
  job.stmt(8200, [&] { screen.print_line("End of Table"); });
}

}  // namespace kv::convert
