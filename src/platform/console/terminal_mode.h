// The terminal's modes while a program of the suite runs: raw keys, and
// the way back to the modes it had, at exit, on a fatal signal and before a
// hand-off by exec (the next program saves and restores them itself).
#pragma once

#include <string_view>

namespace kv::platform {

// Saves the modes of the terminal on `fd` and switches it to raw keys
// (no echo, no line editing, ENTER as CR; Ctrl-C still interrupts). Returns
// false when `fd` is not a terminal.
bool enter_raw_mode(int fd);
// Back to the saved modes (safe to call when raw mode was never entered).
void restore_terminal();
// Raw mode again, after restore_terminal() (a failed exec).
void resume_raw_mode();
// Bytes written to the terminal output just before the modes are restored
// (the display resets its colours); at most 63 bytes.
void set_terminal_reset_text(std::string_view text);

}  // namespace kv::platform
