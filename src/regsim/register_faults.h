// Scripted protocol faults of the simulated register. They come with the
// simulator's other faults (--fault NAME=VALUE); a value may hold several
// settings joined with "+" (corrupt=16:2+17:1):
//
//   corrupt=T:B[:N]        block B of table T goes out with a wrong checksum
//                          (the first N times it is sent; default 1)
//   sequence=T:B[:N]       block B of table T carries a wrong sequence number
//   block-silence=T:B[:N]  block B of table T is not sent at all
//   babble=T:B             block B of table T is garbled and followed by junk
//                          lines until the poller sends its next message
//   error-block=T[:N]      the request for table T is answered with an error block
//   corrupt-header=T[:N]   the header reply for table T has a wrong checksum
//   enquiry-junk=N[:L]     the first N enquiries are answered with L junk lines
//   no-end=T               table T never ends: continuation blocks keep coming
//
// T is a table number or "*" for every table; blocks count from 1 within a
// table request. The line's own faults (silence, no-answer-2400,
// drop-after-blocks, ...) are played by the line side.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kv::regsim {

enum class FaultKind {
  Corrupt,
  Sequence,
  Silence,
  Babble,
  ErrorBlock,
  CorruptHeader,
  EnquiryJunk,
  NoEnd,
};

struct Fault {
  FaultKind kind{};
  int table = -1;  // -1: every table
  int block = 0;   // 1-based block of a table request
  int times = 1;   // how many times it strikes; for enquiry-junk the enquiries
  int lines = 1;   // enquiry-junk: junk lines per answer
  bool matches(int t) const { return table < 0 || table == t; }
};

// Parses one setting of the named fault; std::invalid_argument names what is
// wrong.
Fault parse_fault(const std::string& name, const std::string& setting);
// Every register fault among the simulator's faults (other names are the
// line side's and are passed over).
std::vector<Fault> register_faults(const std::map<std::string, std::string>& faults);
std::string fault_help();
// A fault name the register plays.
bool is_register_fault(const std::string& name);

}  // namespace kv::regsim
