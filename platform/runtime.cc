// The run-time library: command-line parameters, the environment, the one
// exit-procedure slot with halt, and the run-time error stop. The console and
// the process end belong to the host underneath.
#include "platform/runtime.h"

#include <string>
#include <vector>

#include "platform/console_model.h"
#include "platform/host/host.h"
#include "platform/host/line.h"
#include "platform/system_log.h"

namespace {

std::vector<std::string> params;
exit_proc exit_slot = nullptr;
int exit_code_now = 0;
bool in_exit_chain = false;
std::string stop_message;
std::string error_detail;
// A stop was named to the sysop: the caller hears of it before the lines close.
bool stop_named = false;
void (*process_end_hook) (int code) = nullptr;
void (*error_stop_notice) () = nullptr;

// Thrown by halt and run_error inside an exit procedure, caught by the chain
// loop below, so that the chain goes on with the next procedure.
struct exit_chain_unwind {};

// Runs the exit procedures until the slot stays empty, then ends the process.
[[noreturn]] void run_exit_chain ()
{
  in_exit_chain = true;
  while (exit_slot != nullptr) {
    exit_proc proc = exit_slot;
    exit_slot = nullptr;
    try {
      proc ();
    } catch (const exit_chain_unwind &) {
    }
  }
  idle_run_flush_hooks ();
  if (process_end_hook != nullptr) {
    in_exit_chain = false;
    stop_message.clear ();
    error_detail.clear ();
    stop_named = false;
    process_end_hook (exit_code_now);
  }
  host_exit (exit_code_now, stop_message);
}

// The first exit procedure, so the last to run: after a stop named to the
// sysop the caller is told in one plain line, then the lines are handed back
// as they were found, their last output sent, after every procedure that
// still writes to them (the door's shutdown drains its port).
void close_lines ()
{
  if (stop_named)
    line_tell_callers ("Rolvan cannot start now; the sysop will find why in the system log.\r\n");
  line_close_all ();
}

}  // namespace

int run_program (int argc, char **argv, void (*body) ())
{
  host_note_inherited_descriptors ();
  system_log_open ();
  set_params_for_test (argc, argv);
  set_exit_proc (close_lines);
  console_model_start ();
  body ();
  halt (0);
}

exit_proc get_exit_proc ()
{
  return exit_slot;
}

void set_exit_proc (exit_proc proc)
{
  exit_slot = proc;
}

void halt (int code)
{
  exit_code_now = code;
  stop_message.clear ();
  error_detail.clear ();
  if (in_exit_chain)
    throw exit_chain_unwind ();
  run_exit_chain ();
}

void run_error (int code)
{
  run_error_with (code, "");
}

void run_error_with (int code, const std::string &detail)
{
  error_detail = detail;
  if (error_stop_notice != nullptr)
    error_stop_notice ();
  stop_with_message (code, "Runtime error " + std::to_string (code)
                               + (detail.empty () ? "" : "\n" + detail));
}

std::string run_error_detail ()
{
  return error_detail;
}

void write_standard_error (const std::string &line)
{
  host_write_error_line (line);
  system_log_error (line);
  stop_named = true;
}

void write_standard_warning (const std::string &line)
{
  host_write_error_line (line);
  system_log_warning (line);
}

void stop_with_message (int code, const std::string &message)
{
  exit_code_now = code;
  stop_message = message;
  system_log_error (message);
  stop_named = true;
  if (in_exit_chain)
    throw exit_chain_unwind ();
  run_exit_chain ();
}

void set_error_stop_notice (void (*notice) ())
{
  error_stop_notice = notice;
}

void set_process_end_hook (void (*hook) (int code))
{
  process_end_hook = hook;
}

int exit_code ()
{
  return exit_code_now;
}

bool exit_chain_running ()
{
  return in_exit_chain;
}

int param_count ()
{
  return params.empty () ? 0 : static_cast<int> (params.size ()) - 1;
}

std::string param_str (int n)
{
  if (n < 0 || n >= static_cast<int> (params.size ()))
    return "";
  return params[n];
}

std::string get_env (const std::string &name)
{
  std::string value;
  host_getenv (name, &value);
  return value;
}

bool env_is_set (const std::string &name)
{
  return host_getenv (name, nullptr);
}


void set_params_for_test (int argc, const char *const *argv)
{
  params.clear ();
  for (int i = 0; i < argc; i++)
    params.emplace_back (argv[i] != nullptr ? argv[i] : "");
}
