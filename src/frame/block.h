// COMMONS: the job state block: the 61 declarations every job of the suite shares and
// hands on, in their fixed order (59 scalars, the store table and the
// polled-table flags). Texts are byte strings of code page 437 characters,
// numbers single precision, integers 16-bit.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kv {

using Text = std::string;
using Number = float;
using Integer = std::int16_t;

constexpr int kStoreRows = 33;     // rows 0-32; stores are 1-32
constexpr int kStoreFields = 12;   // fields 0-11; 1-11 in use
constexpr int kPolledFlags = 101;  // entries 0-100

using StoreTable = std::array<std::array<Text, kStoreFields>, kStoreRows>;
using PolledFlags = std::array<Text, kPolledFlags>;

struct Block {
  Text handoff_code;           // 1: "99" sends every job to KV0VP at once
  Text version_tag;            // 2
  Number run_state = 0;        // 3: 2 = started by the suite
  Text exit_key;               // 4
  Text help_key;               // 5
  Text door_6;                 // 6
  Number recalc_request = 0;   // 7
  Number door_8 = 0;           // 8
  Text data_dir;               // 9
  Text door_10;                // 10
  Text program_dir;            // 11
  Text door_12;                // 12
  Number normal_fg = 0;        // 13
  Number normal_bg = 0;        // 14
  Number title_fg = 0;         // 15
  Number title_bg = 0;         // 16
  Number pair3_fg = 0;         // 17
  Number pair3_bg = 0;         // 18
  Number pair4_fg = 0;         // 19
  Number pair4_bg = 0;         // 20
  Text store_ext;              // 21
  Text door_22;                // 22
  Number door_23 = 0;          // 23
  Text door_24;                // 24
  Number door_25 = 0;          // 25
  Text door_26;                // 26
  Text door_27;                // 27
  Text door_28;                // 28
  Text year_text;              // 29
  Text door_30;                // 30
  Text door_31;                // 31
  Text door_32;                // 32
  Text door_33;                // 33
  Text door_34;                // 34
  Text door_35;                // 35
  Text door_36;                // 36
  Text serial_port;            // 37
  Text serial_options;         // 38
  Text modem_reset_suffix;     // 39
  Text door_40;                // 40
  Text door_41;                // 41
  Text door_42;                // 42
  Text door_43;                // 43
  Text door_44;                // 44
  Text door_45;                // 45
  Number queue_mode = 0;       // 46
  Number store_number = 0;     // 47
  Number door_48 = 0;          // 48
  Number door_49 = 0;          // 49
  Text next_program;           // 50
  StoreTable store_table{};    // 51
  Text poll_result;            // 52
  Integer door_53 = 0;         // 53
  Integer door_54 = 0;         // 54
  Text conversion_date;        // 55
  PolledFlags polled_flags{};  // 56
  Number door_57 = 0;          // 57
  Number door_58 = 0;          // 58
  Number door_59 = 0;          // 59
  Text labour_option;          // 60
  Text poll_date;              // 61

  bool operator==(const Block&) const = default;

  // The current store's row of the store table, or nullptr when the store
  // number is not 1-32.
  std::array<Text, kStoreFields>* store_row();
  const std::array<Text, kStoreFields>* store_row() const;
};

}  // namespace kv
