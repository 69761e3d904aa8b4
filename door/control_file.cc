// The runtime's reader of the node's control file: the one table of runtime
// keys (each with the kind of its value and the Door state field it sets,
// whose start value is its default), the invalid-value stop, and the
// command-line options applied after the file. The line's words and which
// key it holds are the shared vocabulary's (platform/control_file_words).
#include "door/control_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

#include "door/call_log.h"
#include "door/door_state.h"
#include "door/utilities.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "platform/sysop_error.h"

namespace {

// The control file being read, as the disk spells it, and the number of
// the line being read, for the warnings and errors that name them.
std::string reading_name;
int reading_line = 0;

// A fault of the line being read, as the sysop is told of it.
std::string line_fault (const std::string &line, const std::string &what)
{
  return control_line_fault (reading_name, reading_line, line, what);
}

// The TERMINAL value words.
struct terminal_word {
  const char *word;
  terminal_kind kind;
};
const terminal_word terminal_words[] = {
  {"CP437", terminal_cp437}, {"UTF8", terminal_utf8}, {"AUTO", terminal_auto},
};

// How a key's value is read and stored.
enum class key_kind {
  set,       // no value: the flag becomes true
  clear,     // no value: the flag becomes false
  number,    // the value word as a number, kept to the field's width
  seconds,   // the value word as a number; below 0 counts as 0
  text,      // the value text, cut to the limit
  log_name,  // the value text, naming the call log at once
  bbs_type,  // one of the BBSTYPE words, else the invalid-value stop
  on_off,    // ON or OFF, else the invalid-value stop
  not_off,   // true unless the value word is OFF
  terminal,  // one of the TERMINAL words, else the invalid-value stop
  utf8,      // TERMINAL UTF8, or CP437 when the value word is OFF
  speed,     // the value word as the locked port speed (LOCKBAUD, /B)
};

using state_field = std::variant<bool door_state_t::*, uint8_t door_state_t::*,
                                 uint16_t door_state_t::*, int32_t door_state_t::*,
                                 std::string door_state_t::*>;

struct runtime_key {
  const char *keyword;
  key_kind kind;
  state_field field;
  std::size_t limit;  // a text's capacity
};

constexpr runtime_key runtime_keys[] = {
  {"NODIRECT", key_kind::set, &door_state_t::no_direct, 0},
  {"QUIET", key_kind::set, &door_state_t::quiet, 0},
  {"FORCECOM", key_kind::number, &door_state_t::com_port, 0},
  {"COLOR", key_kind::set, &door_state_t::local_colour, 0},
  {"MONO", key_kind::clear, &door_state_t::local_colour, 0},
  {"BBSPATH", key_kind::text, &door_state_t::bbs_path, bbs_path_cap},
  {"SYSOPFIRST", key_kind::text, &door_state_t::sysop_first_name, sysop_name_cap},
  {"SYSOPLAST", key_kind::text, &door_state_t::sysop_last_name, sysop_name_cap},
  {"BBSNAME", key_kind::text, &door_state_t::bbs_name, bbs_name_cap},
  {"BBSTYPE", key_kind::bbs_type, &door_state_t::bbs_type, 0},
  {"STATUS", key_kind::on_off, &door_state_t::status_on, 0},
  {"MAXTIME", key_kind::number, &door_state_t::max_time, 0},
  {"INTERNAL", key_kind::clear, &door_state_t::use_fossil, 0},
  {"STATFORE", key_kind::number, &door_state_t::status_fore, 0},
  {"STATBACK", key_kind::number, &door_state_t::status_back, 0},
  {"COLOR1", key_kind::set, &door_state_t::color1, 0},
  {"43LINE", key_kind::set, &door_state_t::big_screen, 0},
  {"COMPORT", key_kind::number, &door_state_t::com_port, 0},
  {"SOUNDBLASTER", key_kind::set, &door_state_t::sound_blaster, 0},
  {"SBINT", key_kind::number, &door_state_t::sb_irq, 0},
  {"SBADDR", key_kind::number, &door_state_t::sb_port, 0},
  {"LOCKBAUD", key_kind::speed, &door_state_t::lock_baud, 0},
  // The keys for today's BBS packages.
  {"LINE", key_kind::text, &door_state_t::line_setting, line_setting_cap},
  {"TERMINAL", key_kind::terminal, &door_state_t::terminal, 0},
  {"UTF8", key_kind::utf8, &door_state_t::terminal, 0},
  {"LOGFILE", key_kind::log_name, &door_state_t::log_file, log_file_cap},
  {"INACTIVITY", key_kind::seconds, &door_state_t::inactivity, 0},
  {"STALL", key_kind::seconds, &door_state_t::stall, 0},
};

// Every row's field is of the type its kind stores: a flag, a text or a number.
constexpr bool every_field_fits_its_kind ()
{
  for (const runtime_key &k : runtime_keys) {
    bool flag = std::holds_alternative<bool door_state_t::*> (k.field);
    bool text = std::holds_alternative<std::string door_state_t::*> (k.field);
    bool wants_flag = k.kind == key_kind::set || k.kind == key_kind::clear
                      || k.kind == key_kind::on_off || k.kind == key_kind::not_off;
    bool wants_text = k.kind == key_kind::text || k.kind == key_kind::log_name;
    if (flag != wants_flag || text != wants_text)
      return false;
  }
  return true;
}
static_assert (every_field_fits_its_kind ());

// The text cut to the capacity.
std::string cut (const std::string &s, std::size_t cap)
{
  return s.size () > cap ? s.substr (0, cap) : s;
}

// Calls apply with the letter (upper-cased) and the value (as given) of every
// option on the command line, in order: a parameter that starts with "/" and
// has a letter after it.
template <class apply_option>
void for_each_option (apply_option apply)
{
  for (int i = 1; i <= param_count (); ++i) {
    std::string p = param_str (i);
    if (p.size () >= 2 && p[0] == '/')
      apply (upper_text (p.substr (1, 1))[0], p.substr (2));
  }
}

// Locks the port at a speed: its low 16 bits in lock_baud, and whether it
// was above what they hold.
void lock_port_speed (int32_t speed)
{
  door_state.lock_baud = static_cast<uint16_t> (speed);
  door_state.lock_baud_over_16_bits = speed > 65535;
}

// Puts every key's field back to its start value (and the locked speed's
// second field); /U on the command line makes TERMINAL UTF8 the default,
// which the file's TERMINAL or UTF8 OFF still changes.
void set_defaults ()
{
  const door_state_t start;
  for (const runtime_key &k : runtime_keys)
    std::visit ([&start] (auto field) { door_state.*field = start.*field; }, k.field);
  door_state.lock_baud_over_16_bits = start.lock_baud_over_16_bits;
  for_each_option ([] (char letter, const std::string &) {
    if (letter == 'U')
      door_state.terminal = terminal_utf8;
  });
  call_log_reset ();
}

// Stores a number in an integer field, keeping the low bits the field holds.
void store_number (const state_field &field, int32_t number)
{
  std::visit (
      [number] (auto f) {
        using value_type = std::remove_reference_t<decltype (door_state.*f)>;
        if constexpr (std::is_integral_v<value_type> && !std::is_same_v<value_type, bool>)
          door_state.*f = static_cast<value_type> (number);
      },
      field);
}

// The flag a row sets.
bool &flag_field (const runtime_key &k)
{
  return door_state.*std::get<bool door_state_t::*> (k.field);
}

// The text a row sets.
std::string &text_field (const runtime_key &k)
{
  return door_state.*std::get<std::string door_state_t::*> (k.field);
}

// The value word as a number; one that is none reads as 0, and the sysop is
// warned.
int32_t number_of (const std::string &line, const std::string &word)
{
  std::optional<int32_t> number = text_to_int_checked (word);
  if (!number)
    sysop_warning (line_fault (line, "not a number, read as 0"));
  return number.value_or (0);
}

// Applies one line's value to the field of its key.
void apply_key (const runtime_key &k, const std::string &line)
{
  const std::string word = config_word (line, 2), text = config_value_text (line);
  switch (k.kind) {
    case key_kind::set:
      flag_field (k) = true;
      break;
    case key_kind::clear:
      flag_field (k) = false;
      break;
    case key_kind::number:
      store_number (k.field, number_of (line, word));
      break;
    case key_kind::seconds: {
      int32_t seconds = number_of (line, word);
      store_number (k.field, seconds > 0 ? seconds : 0);
      break;
    }
    case key_kind::text:
      text_field (k) = cut (text, k.limit);
      break;
    case key_kind::log_name:
      // Named at once, so that a configuration error further down is logged.
      text_field (k) = cut (text, k.limit);
      if (std::string why = call_log_open (text_field (k)); !why.empty ())
        sysop_warning (line_fault (line, why));
      break;
    case key_kind::bbs_type:
      if (const bbs_type_row *t = bbs_type_of_word (word)) {
        store_number (k.field, t->type);
        return;
      }
      config_invalid_value (line_fault (line, "not a BBS type"));
    case key_kind::on_off:
      if (word != "ON" && word != "OFF")
        config_invalid_value (line_fault (line, "neither ON nor OFF"));
      flag_field (k) = word == "ON";
      break;
    case key_kind::not_off:
      flag_field (k) = word != "OFF";
      break;
    case key_kind::terminal:
      for (const terminal_word &t : terminal_words)
        if (word == t.word) {
          store_number (k.field, t.kind);
          return;
        }
      config_invalid_value (line_fault (line, "not a terminal (CP437, UTF8 or AUTO)"));
    case key_kind::utf8:
      store_number (k.field, word != "OFF" ? terminal_utf8 : terminal_cp437);
      break;
    case key_kind::speed:
      lock_port_speed (number_of (line, word));
      break;
  }
}

// True when the word is a key of the file another reader takes.
bool others_key (const std::string &word)
{
  for (const char *key : game_key_words)
    if (word == key)
      return true;
  return false;
}

// True when the word is letters alone, as every key's name is that has no
// digit: a line of such a word that is no key is a key misspelt.
bool letters_alone (const std::string &word)
{
  return !word.empty ()
         && std::all_of (word.begin (), word.end (), [] (char c) { return c >= 'A' && c <= 'Z'; });
}

// Applies one line to the row of the key it holds; a line of no key is
// left alone, and the sysop is warned of a word of letters that names none.
void apply_line (const std::string &line)
{
  for (const runtime_key &k : runtime_keys)
    if (control_line_holds (line, k.keyword, key_form::word)) {
      apply_key (k, line);
      return;
    }
  if (config_word_count (line) == 0)
    return;
  const std::string word = config_word (line, 1);
  if (letters_alone (word) && !others_key (word))
    sysop_warning (line_fault (line, "unknown key, ignored"));
}

}  // namespace

// Ends the program after the invalid-value error.
void config_invalid_value (const std::string &detail)
{
  config_error ("Invalid parameter", detail);
  halt (0);
}

void config_stop_on_names_clash (const std::string &file_name)
{
  std::string clash = dos_names_clash (file_name);
  if (clash.empty ())
    return;
  config_error ("Configuration file, " + file_name + ", is more than one file!", clash);
  halt (0);
}

// Reads the runtime keys of the control file, then the command line.
void read_control_file (const std::string &file_name)
{
  set_defaults ();
  config_stop_on_names_clash (file_name);
  text_reader file;
  if (file.open_checked (file_name) != dos_ok) {
    config_error ("Configuration file, " + file_name + ", is missing!", dos_failure_detail ());
    halt (0);
  }
  reading_name = dos_name_on_disk (file_name);
  for (reading_line = 1; !file.eof (); ++reading_line)
    apply_line (file.read_line ());
  file.close ();
  apply_command_line_options ();
}

// Applies /B, /L, /M, /N, /P and /S from every parameter; of /L, /M and /S
// the last one wins.
void apply_command_line_options ()
{
  int choice = -1;
  for_each_option ([&choice] (char letter, std::string value) {
    switch (letter) {
      case 'B':
        lock_port_speed (text_to_int (value));
        break;
      case 'L':
        choice = bbs_local;
        break;
      case 'M':
        choice = bbs_maint;
        break;
      case 'N':
        door_state.node = static_cast<uint8_t> (text_to_int (value));
        break;
      case 'P':
        // The path keeps the case it was given in, so that of two
        // directories whose names differ only in case the one named is read;
        // a Linux path is ended with a slash, a DOS one with a backslash.
        door_state.bbs_path = cut (dos_directory_prefix (value), bbs_path_cap);
        break;
      case 'S':
        choice = bbs_sysop;
        break;
      default:
        break;
    }
  });
  if (choice >= 0)
    door_state.bbs_type = static_cast<uint8_t> (choice);
}
