// The framed messages of the register dialogue: every line the poller sends
// is a body, its message checksum and CR; every line the register sends ends
// with CR and (except the logon reply) carries the same checksum at its end.
#pragma once

#include <string>
#include <string_view>

namespace kv::wire {

// Reads the leading hexadecimal digits of a text as VAL("&H...") does: up to
// four digits as a signed 16-bit value (8000-FFFF are negative); no digits
// give 0.
int hex_value(std::string_view text);

// Low byte of the sum of the character codes, as two upper-case hex digits.
std::string message_checksum(std::string_view body);
// Body + checksum + CR: the line as it goes on the wire.
std::string framed(std::string_view body);

// The value as upper-case hex, cut to its last `digits` digits (a negative
// value gives its 16-bit two's complement: -15 -> "FFF1").
std::string hex_digits(int value, int digits);

// Message bodies.
inline constexpr std::string_view kEnquiry = "C";
inline constexpr std::string_view kAcknowledge = "H";
inline constexpr std::string_view kNegativeAcknowledge = "I";
inline constexpr std::string_view kContinue = "G";
inline constexpr std::string_view kQuit = "Q";
std::string logon_body(const std::string& access_code);            // "S000" + code
std::string header_request_body(int table);                        // 24 characters
std::string table_request_body(int table, int start, int length);  // 24 characters
std::string end_of_day_body();                                     // 24 characters

// A register line (without its CR) is valid when it is at least 3 characters
// long and its last two characters are the checksum of the rest.
bool valid_reply(std::string_view line);
// The reply type: the first character, or '\0' for an empty line.
char reply_type(std::string_view line);
// Characters 2-3 read as a decimal number (the block sequence number).
int sequence_number(std::string_view line);
// The data part of a first data block ("A": without its first 28 and last 2
// characters) and of a continuation block ("B": without its first 4 and last 2).
std::string first_block_data(std::string_view line);
std::string continuation_block_data(std::string_view line);
// The header data of a header reply: the line from its character 29 on.
std::string header_data(std::string_view line);
// True when a data block's data is table data: pairs of hexadecimal digits.
// A block whose checksum came right by chance through line noise seldom is.
bool table_data(std::string_view data);
// True when a register line can be taken as it is: its checksum is right and,
// for a data block ("A" or "B"), its data is table data.
bool sound_reply(std::string_view line);

}  // namespace kv::wire
