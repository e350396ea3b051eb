#include "night/night_report.h"

#include "base/run_error.h"
#include "report/store_day_file.h"
#include "report/store_day_reader.h"

namespace kv::night {

void write_night_report(platform::FileSystem& fs, const NightFiles& files, const NightConfig& config,
                        const std::vector<StoreNight>& stores, const std::function<Block(int)>& block_of) {
  NightReport report;
  report.date = config.year_text + config.poll_date;
  report.trading_day = trading_day_text(config);
  for (const auto& s : stores) {
    StoreReport r;
    r.store = s.store;
    r.ext = s.ext;
    r.poll_result = s.poll_result;
    r.calls = s.calls;
    r.closed = s.closed;
    r.finished = s.finished(config);
    r.state = store_state_text(config, s);
    r.no_poll_days = s.no_poll_days;
    const Block block = block_of(s.store);
    try {
      if (s.calls > 0)
        r.tables_not_received =
            tables_not_received(fs, block.data_dir, s.ext, block.polled_flags[static_cast<std::size_t>(s.store)],
                                block.labour_option == "Y");
    } catch (const RunError&) {
      // The poll set-up cannot be read: the page says nothing of the tables.
    }
    if (auto text = fs.read_file(files.day_path(s.store), platform::PathMode::Exact)) r.day = parse_kept_day(*text);
    report.stores.push_back(std::move(r));
  }
  for (const auto& r : report.stores)
    fs.replace_file(files.dir() + store_page_name(r.store), store_page(report, r), platform::PathMode::Exact);
  fs.replace_file(files.dir() + "index.html", index_page(report), platform::PathMode::Exact);
}

}  // namespace kv::night
