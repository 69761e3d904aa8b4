// The Door state: the one global record through which the door runtime and
// the game share everything about the current call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/log_file.h"

// A sysop procedure bound to an ALT key.
using alt_key_proc = void (*) ();

struct alt_key_entry {
  alt_key_proc proc = nullptr;
  std::string name;  // at most 255 characters
};

// What the caller's terminal is sent (the TERMINAL key): the design's code
// page 437 bytes, the same as UTF-8, or what a probe at start-up finds.
enum terminal_kind : uint8_t { terminal_cp437 = 0, terminal_utf8 = 1, terminal_auto = 2 };

// Why the call ends, set where it ends: the watchdogs, the quit path, the
// checks at start-up. The call log's end line and the game's exit read it; a
// run-time error stop is the runtime's exit code, not a reason.
enum class call_end : uint8_t {
  none,        // under way, or the program ended by itself
  quit,        // the caller chose to leave
  carrier,     // the caller hung up (in local play: the console is gone)
  stalled,     // the line took no byte for the STALL seconds: ended as a hang-up
  time_limit,  // the caller's minutes are used up
  inactivity,  // no key for the INACTIVITY seconds
  no_console,  // a local call without a keyboard
  no_line,     // the caller's port has no line the driver reaches
};

// Capacities of the text fields; a longer value is cut to them.
constexpr std::size_t door_name_cap = 60;
constexpr std::size_t user_name_cap = 30;
constexpr std::size_t bbs_name_cap = 70;
constexpr std::size_t sysop_name_cap = 30;
constexpr std::size_t bbs_path_cap = 255;
constexpr std::size_t line_setting_cap = 80;

// The start values are the defaults of the control file's keys.
struct door_state_t {
  // Identity and call data.
  std::string door_name = "Your Door Name";
  uint8_t bbs_type = 1;
  std::string user_first_name, user_last_name;
  int16_t access_level = 0;
  int16_t time_limit = 0;
  uint8_t com_port = 1;
  uint16_t baud_rate = 0;
  uint8_t node = 1;
  bool local_mode = false;
  uint8_t graphics = 0;
  bool colour = false;
  bool color1 = false;
  std::string bbs_name = "The Not-Yet-Named bbs";
  std::string sysop_first_name = "KELDO", sysop_last_name = "FARUN";
  uint16_t max_time = 999;
  std::string bbs_path;
  uint16_t lock_baud = 0;
  // The drop file's speed, or LOCKBAUD's, was above what its 16-bit field
  // holds: the port keeps the speed it has.
  bool baud_rate_over_16_bits = false;
  bool lock_baud_over_16_bits = false;

  // Console and line settings.
  bool no_direct = false;
  bool quiet = false;
  bool local_colour = true;
  bool status_on = true;
  uint8_t status_fore = 0, status_back = 7;
  bool big_screen = false;
  bool use_fossil = true;
  bool sound_blaster = false;
  uint16_t sb_irq = 7;
  uint16_t sb_port = 544;

  // The keys for today's BBS packages; absent, nothing changes.
  std::string line_setting;  // the caller's line for this node's COM port
  uint8_t terminal = terminal_cp437;  // what the caller's terminal is sent
  std::string log_file;      // the per-node log; empty: none
  int32_t inactivity = 0;    // seconds without a key before the end; 0: none
  int32_t stall = 0;         // seconds the line may take no byte before the end; 0: none

  // Run-time fields.
  uint8_t screen_rows = 25;
  uint16_t saved_video_mode = 0;
  uint64_t start_ticks_ms = 0;  // monotonic ticks when the call's time began
  int16_t time_adjust = 0;
  bool time_check_on = false;
  call_end end_reason = call_end::none;
  uint8_t fore_colour = 7, back_colour = 0;
  int16_t normal_fore = 7, normal_back = 0;
  int16_t local_fore = 7, local_back = 0;
  int16_t line_count = 1;
  bool more_on = true;
  bool local_ansi = false;
  uint8_t pending_key = 0;
  int16_t line_char_ahead = -1;  // a line character read ahead; -1 when none
  bool line_after_cr = false;    // the line's last character was a CR
  std::string stacked_input;
  bool last_key_remote = false;
  bool status_pending = true;
  alt_key_entry alt_keys[26];
  void (*previous_exit) () = nullptr;
};

extern door_state_t door_state;

// TERMINAL UTF8 or AUTO, whatever the probe finds: a terminal of today, whose
// own background may not be black and whose keys may move a cursor.
inline bool terminal_of_today ()
{
  return door_state.terminal != terminal_cp437;
}

// Puts every field back to its start value (for tests and a fresh start).
void door_state_reset ();
