// The night's part of the day report: a page per store and the night's
// index, from the days kept and what the night saw of each store.
#pragma once

#include <functional>
#include <vector>

#include "frame/block.h"
#include "night/night_config.h"
#include "night/night_files.h"
#include "night/night_summary.h"
#include "platform/files/files.h"

namespace kv::night {

// `block_of` gives the store's block as its last job left it.
void write_night_report(platform::FileSystem& fs, const NightFiles& files, const NightConfig& config,
                        const std::vector<StoreNight>& stores, const std::function<Block(int)>& block_of);

}  // namespace kv::night
