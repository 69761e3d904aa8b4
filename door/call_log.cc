// The per-node log: lines appended with a timestamp, the start from the Door
// state after the drop file, play visits counted bet by bet, and an exit
// procedure that writes how the call ended (an unfinished visit first).
#include "door/call_log.h"

#include "door/door_state.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/append_file.h"
#include "platform/control_file_words.h"
#include "platform/dos_file.h"
#include "platform/log_file.h"
#include "platform/runtime.h"
#include "platform/sysop_error.h"

namespace {

std::string log_name;
int game_node = 0;        // the node the host program runs as; 0: the Door state's
bool warned = false;      // a failed write was shown on the local screen
bool started = false;     // the start line was written
exit_proc saved_exit = nullptr;

bool visit_open = false;
int32_t visit_money_before = 0, visit_money_now = 0;
int32_t visit_bets = 0;

// The visit line.
void write_visit (const char *how)
{
  call_log_line (std::string (how) + ": " + number_text (visit_bets)
                 + (visit_bets == 1 ? " bet" : " bets") + ", money "
                 + number_text (visit_money_before) + " before, "
                 + number_text (visit_money_now) + " after");
  visit_open = false;
}

// The way the call ended: the Door state's reason, else a run-time error
// stop, else the end of the start-up or of the call.
std::string way_of_ending ()
{
  switch (door_state.end_reason) {
    case call_end::carrier: return "caller hung up";
    case call_end::stalled: return "caller stopped reading";
    case call_end::time_limit: return "time limit";
    case call_end::inactivity: return "inactivity time-out";
    case call_end::no_console: return "local call without a console";
    case call_end::no_line: return "no line for COM" + number_text (door_state.com_port);
    case call_end::quit:
    case call_end::none: break;
  }
  if (exit_code () != 0) {
    std::string detail = run_error_detail ();
    return "run-time error " + number_text (exit_code ()) + (detail.empty () ? "" : " (" + detail + ")");
  }
  return started ? "normal end" : "ended during start-up";
}

// The log's exit procedure: an unfinished visit, then the end line.
void call_log_exit ()
{
  set_exit_proc (saved_exit);
  if (visit_open)
    write_visit ("Play (unfinished)");
  call_log_line ("End: " + way_of_ending () + ", exit code " + number_text (exit_code ()));
}

}  // namespace

// The node the log names: the host program's own (its control file's).
void call_log_name_node (int node)
{
  game_node = node;
}

// Forgets the log of an earlier start.
void call_log_reset ()
{
  set_sysop_warning_log (nullptr);
  log_name.clear ();
  warned = started = visit_open = false;
}

// Names the log file and puts the log's exit procedure in front of the one
// installed now, so that the end line follows the game's farewell.
std::string call_log_open (const std::string &dos_name)
{
  // The sysop's error lines are logged here too, once a log is named.
  set_sysop_error_log (call_log_error);
  log_name = dos_name;
  // Opened at once, so that the sysop hears now why the log will not be
  // written. A device or a pipe is refused (it could hold the door or fill
  // the disk); a log that fails otherwise stays named, and its first write
  // that fails is shown on the local screen.
  std::string why;
  if (!dos_name.empty () && dos_append_file_checked (dos_name, "") != dos_ok) {
    const std::string detail = dos_failure_detail (), named = dos_name + ": ";
    why = detail.compare (0, named.size (), named) == 0 ? detail.substr (named.size ()) : detail;
    if (!dos_append_target_ok (dos_name)) {
      log_name.clear ();
      return why + "; no call log is kept";
    }
  }
  if (log_name.empty ())
    return why;
  set_sysop_warning_log (call_log_warning);
  if (get_exit_proc () != call_log_exit) {
    // A file the door goes on without (a refused bulletin) is named in the log.
    dos_set_refusal_notice (call_log_error);
    saved_exit = get_exit_proc ();
    set_exit_proc (call_log_exit);
  }
  return why;
}

// Appends a timestamped line, its line ends and escapes shown as text; a log
// that cannot be written is named once on the local screen, and the call
// goes on.
void call_log_line (const std::string &text)
{
  if (log_name.empty ())
    return;
  int rc = log_file_append_line (log_name, text);
  if (rc != 0 && !warned) {
    warned = true;
    door_local_writeln ("Cannot write the log file " + log_name + " (DOS error "
                        + number_text (rc) + ")");
  }
}

// The start line: who called, where and how.
void call_log_start ()
{
  const door_state_t &d = door_state;
  started = true;
  std::string drop = bbs_drop_file_name (d.bbs_type, d.node);
  std::string node = number_text (game_node > 0 ? game_node : d.node);
  std::string line = d.local_mode ? std::string ("local")
                                  : "COM" + number_text (d.com_port) + " at "
                                        + number_text (d.baud_rate) + " baud";
  call_log_line ("Start: " + d.user_first_name + " " + d.user_last_name + ", node " + node
                 + ", " + bbs_type_name (d.bbs_type) + " (" + drop + "), " + line
                 + ", graphics " + number_text (d.graphics) + ", "
                 + number_text (d.time_limit) + " minutes, level "
                 + number_text (d.access_level));
}

// An error line.
void call_log_error (const std::string &message)
{
  call_log_line ("ERROR: " + message);
}

// A warning line.
void call_log_warning (const std::string &text)
{
  call_log_line (log_warning_mark + text);
}

// A play visit begins with this much money.
void call_log_visit_begin (int32_t money)
{
  visit_open = true;
  visit_bets = 0;
  visit_money_before = visit_money_now = money;
}

// A bet has been settled; money is the bankroll now.
void call_log_bet (int32_t money)
{
  ++visit_bets;
  visit_money_now = money;
}

// A play visit ends with this much money.
void call_log_visit_end (int32_t money)
{
  if (!visit_open)
    return;
  visit_money_now = money;
  write_visit ("Play");
}
