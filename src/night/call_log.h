// A call's own communications log, kept beside the night while the call
// runs, goes onto the end of the store's KVDCOMX afterwards.
#pragma once

#include <string>

#include "platform/files/files.h"

namespace kv::night {

// In one write under the file's lock, so that calls on other lines never
// cut into it. A night stopped between the append and the removal finds it
// already there and does not append it twice.
void keep_call_log(platform::FileSystem& fs, const std::string& call_log, const std::string& data_dir);

}  // namespace kv::night
