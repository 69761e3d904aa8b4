// The check reads the control file with the game's and the runtime's own
// readers, every warning of theirs counted as an error; then it asks whether
// this user may write each file a call writes, whether the data files hold
// whole records, whether the other nodes' control files agree on MULTINODE,
// with LEAGUE the league's addresses, directories and secrets, and, with a
// drop file of a call that is not local, whether the caller's
// port has a line.
#include "game/door_check.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "door/control_file.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "door/line_check.h"
#include "game/data/data_lock.h"
#include "game/data/in_use_flags.h"
#include "game/data/league_exchange.h"
#include "game/data/league_settings.h"
#include "game/data/player_record.h"
#include "game/data/week_file.h"
#include "game/game_settings.h"
#include "game/game_values.h"
#include "platform/control_file_words.h"
#include "platform/dos_file.h"
#include "platform/installer_host.h"
#include "platform/line_options.h"
#include "platform/runtime.h"
#include "platform/sysop_error.h"
#include "platform/text_conversions.h"

namespace {

int errors = 0;
// What a reader under way reads (empty: none), for its stop.
std::string under_way;
exit_proc saved_exit = nullptr;

void finding (const char *kind, const std::string &text)
{
  std::string line = std::string (kind) + ": " + printable_text (text) + "\n";
  std::fputs (line.c_str (), stdout);
  std::fflush (stdout);
}

void ok (const std::string &text)
{
  finding ("ok", text);
}

void error (const std::string &text)
{
  ++errors;
  finding ("error", text);
}

// Something the sysop should mend that does not stop a call.
void warn (const std::string &text)
{
  finding ("warning", text);
}

// Every warning of the readers is an error here.
void warning_found (const std::string &text)
{
  error (text);
}

// A reader's stop (a bad TERMINAL or BBSTYPE value, a drop file missing)
// ends the check as an error, the stop's lines above it.
void check_exit ()
{
  set_exit_proc (saved_exit);
  if (!under_way.empty ()) {
    error (under_way + ": a call stops here (the lines above)");
    halt (1);
  }
}

// With /P given, the drop file of the control file's BBS type, read as a
// call reads it (the logons of LOCAL, SYSOP and maintenance ask the console
// and are left alone); true when it was read.
bool check_drop_file ()
{
  bool drop_given = false;
  for (int i = 2; i <= param_count (); ++i)
    drop_given = drop_given || upper_text (param_str (i).substr (0, 2)) == "/P";
  const int type = door_state.bbs_type;
  if (!drop_given || type == bbs_maint || type == bbs_local || type == bbs_sysop)
    return false;
  const std::string name = bbs_drop_file_name (type, door_state.node);
  under_way = name;
  read_drop_file ();
  under_way.clear ();
  ok (name + ": read, the caller " + door_state.user_first_name + " " + door_state.user_last_name);
  return true;
}

// A call that is not local: the caller's port as the call would find it,
// looked at without opening it. A setting given is named with why it gives
// no line; without one the call's own decision on the port is reported.
void check_caller_line (const std::string &own)
{
  const door_state_t &d = door_state;
  if (d.local_mode)
    return;
  const com_line_look look = com_look_at_line (d.com_port, d.line_setting);
  bool line_asked = false;
  const line_problem problem = door_line_problem (own, [&] {
    line_asked = true;
    return look.fault;
  });
  if (problem.message.empty ())
    ok (look.what);
  else if (line_asked && look.set)
    error (look.fault);
  else
    error (problem.message + ": " + problem.detail);
}

// The file may be written, or made where it is missing.
void check_writable (const std::string &name, const std::string &what)
{
  if (dos_may_write_checked (name) == dos_ok)
    ok (name + ": " + what + ", may be written");
  else
    error (dos_failure_detail () + " (" + what + ")");
}

// A directory of flags: files may be made in it, or it made where missing.
void check_directory_writable (const std::string &name, const std::string &what)
{
  std::vector<std::string> names;
  int code = dos_list_directory_checked (name, names) == dos_ok ? dos_may_write_directory_checked (name)
                                                                : dos_may_write_checked (name);
  if (code == dos_ok)
    ok (name + ": " + what + ", may be written");
  else
    error (dos_failure_detail () + " (" + what + ")");
}

// A directory of the mailer's: there, and files may be made and deleted in it.
void check_mailer_directory (const std::string &key, const std::string &name)
{
  std::vector<std::string> names;
  if (dos_may_write_directory_checked (name) == dos_ok && dos_list_directory_checked (name, names) == dos_ok)
    ok (key + " " + name + ": may be written");
  else
    error (key + " " + dos_failure_detail ());
}

// Whether a control file holds the key as the game reads it.
bool holds_key (const std::string &name, std::string_view key, key_form form)
{
  text_reader file;
  if (file.open_checked (name) != dos_ok)
    return false;
  bool found = false;
  while (!file.eof ())
    if (control_line_holds (file.read_line (), key, form))
      found = true;
  file.close ();
  return found;
}

// The door directory's league/: a directory (not a link) files may be made
// in, or missing where the directory may be written.
void check_league_directory ()
{
  const std::string what = "the league's files";
  dos_entry entry;
  if (dos_entry_of_checked (league_dir_name, entry) != dos_ok) {
    error (dos_failure_detail () + " (" + what + ")");
    return;
  }
  if (entry.kind != dos_entry_kind::missing && entry.kind != dos_entry_kind::directory) {
    error (std::string (league_dir_name) + ": not a directory (" + what + ")");
    return;
  }
  check_directory_writable (league_dir_name, what);
}

// With LEAGUE: every address the keys gave (the reader warned of those that
// are none), what the league still lacks, the mailer's directories and the
// league's own, and a control file holding a secret that others may read.
// No secret is ever shown.
void check_league (const std::string &own)
{
  const league_settings &l = game_settings.league;
  if (l.address)
    ok ("LEAGUEADDR " + fido_address_text (*l.address) + ": an address");
  if (l.hub)
    ok ("LEAGUEHUB " + fido_address_text (*l.hub) + ": an address");
  for (const fido_address &m : l.members)
    ok ("LEAGUEMEMBER " + fido_address_text (m) + ": an address");
  for (const league_secret &k : l.secrets)
    ok ("LEAGUEKEY " + fido_address_text (k.board) + ": an address and a secret");
  for (const std::string &fault : league_settings_faults (l))
    error (own + ": " + fault);
  if (!l.out_dir.empty ())
    check_mailer_directory ("LEAGUEOUT", l.out_dir);
  if (!l.in_dir.empty ())
    check_mailer_directory ("LEAGUEIN", l.in_dir);
  check_league_directory ();
  // A LEAGUEKEY line the reader refused holds its secret all the same.
  unsigned mode = 0;
  if (holds_key (own, "LEAGUEKEY", key_form::column) && dos_file_mode (own, mode) == dos_ok
      && (mode & dos_mode_others_read) != 0)
    warn (own + ": holds a LEAGUEKEY and is readable by others (chmod o-r " + own + ")");
}

void check_records (const std::string &name)
{
  if (!dos_file_exists (name)) {
    ok (name + ": not there yet, the first save makes it");
    return;
  }
  std::string bytes;
  if (dos_read_file_checked (name, bytes) != dos_ok) {
    error (dos_failure_detail ());
    return;
  }
  if (bytes.size () % player_record_size != 0)
    error (name + ": " + std::to_string (bytes.size ()) + " bytes, not whole records of "
           + std::to_string (player_record_size));
  else
    ok (name + ": " + std::to_string (bytes.size () / player_record_size) + " records");
}

// A control file's name: ROLVAN, one or two digits, .CTL, in any case.
bool is_control_file_name (const std::string &name)
{
  const std::string up = upper_text (name);
  if (up.size () < 11 || up.size () > 12 || up.compare (0, 6, "ROLVAN") != 0
      || up.compare (up.size () - 4, 4, ".CTL") != 0)
    return false;
  for (std::size_t i = 6; i < up.size () - 4; ++i)
    if (up[i] < '0' || up[i] > '9')
      return false;
  return true;
}

void check_multinode_agrees (const std::string &own)
{
  std::vector<std::string> names;
  if (dos_list_directory_checked (".", names) != dos_ok)
    return;
  for (const std::string &name : names)
    if (is_control_file_name (name) && upper_text (name) != upper_text (own)
        && holds_key (name, "MULTINODE", key_form::alone) != game_settings.multinode)
      error (name + ": MULTINODE " + (game_settings.multinode ? "missing" : "set")
             + ", while " + own + (game_settings.multinode ? " sets it" : " does not")
             + ": every node of the directory needs the same");
}

}  // namespace

int check_door_directory ()
{
  std::string node_text = param_str (1).substr (0, 2);
  if (node_text == "/L" || node_text == "/l")
    node_text = "1";
  const int node = text_to_int (node_text);
  if (node < 1 || node > 99) {
    error ("node " + param_str (1) + ": not a node from 1 to 99");
    return 1;
  }
  const std::string control = "ROLVAN" + node_text + ".CTL";
  const std::vector<std::string> files = dos_files_named (control);
  if (files.empty ()) {
    error (control + ": No such file or directory");
    return 1;
  }
  if (files.size () > 1) {
    error (control + ": " + dos_names_clash (control));
    return 1;
  }
  const std::string own = dos_name_on_disk (control);

  sysop_warnings_only_to (warning_found);
  saved_exit = get_exit_proc ();
  set_exit_proc (check_exit);
  under_way = own;
  const int before = errors;
  read_game_settings ();
  read_control_file (control);
  // The runtime's reader forgets the log its warnings go to (a call names the
  // call log next): the ones it kept are handed over here.
  sysop_warnings_only_to (warning_found);
  under_way.clear ();
  if (errors == before)
    ok (own + ": every key read");

  if (game_settings.multinode)
    check_directory_writable (player_flag_directory, "the players' in-use flags");
  else
    check_writable (in_use_flag_file, "the in-use flag");
  check_writable (data_lock_file_name, "the data lock");
  check_writable (score_file_name, "the players");
  check_writable (hof_file_name, "the hall of fame");
  if (game_settings.multinode)
    check_writable (week_file_name, "the week");
  const bulletin_paths &b = game_settings.bulletins;
  // The plain bulletin is written only beside the ANSI one.
  for (const std::string *path : {&b.ansi, b.ansi.empty () ? &b.ansi : &b.plain, &b.html, &b.json})
    if (!path->empty ())
      check_writable (*path, "a bulletin");
  if (!door_state.log_file.empty ())
    check_writable (door_state.log_file, "LOGFILE");

  if (game_settings.league.on ())
    check_league (own);

  check_records (score_file_name);
  check_records (hof_file_name);
  check_multinode_agrees (own);
  if (check_drop_file ())
    check_caller_line (own);
  return errors == 0 ? 0 : 1;
}
