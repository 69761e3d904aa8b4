// The sysop's error lines, written once for every stop and warning that names
// a fault to mend: the local screen and standard error here, the log through
// the function the program registers; the warnings, on standard error here
// and in the log registered for them (kept until one is).
#include "platform/sysop_error.h"

#include <vector>

#include "platform/crt.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

namespace {

sysop_error_log logged = nullptr;
sysop_warning_log warnings_logged = nullptr;
bool warnings_logged_alone = false;

// Warnings given before a log for them was named; a few at the most.
std::vector<std::string> unlogged;
constexpr std::size_t unlogged_cap = 32;

// One line as shown on the local screen and standard error, and its text as
// the log writes it (the log marks its error lines itself).
void error_line (const std::string &shown, const std::string &text)
{
  crt_write (shown + "\r\n");
  write_standard_error (shown);
  if (logged != nullptr)
    logged (text);
}

// "ERROR: " and the message, then the detail when there is one.
void error_lines (const std::string &message, const std::string &detail)
{
  error_line ("ERROR: " + message, message);
  if (!detail.empty ())
    error_line (detail, detail);
}

}  // namespace

// Names the log the lines go to.
void set_sysop_error_log (sysop_error_log log)
{
  logged = log;
}

// Shows a configuration error with what caused it and waits two seconds.
void config_error (const std::string &message, const std::string &detail)
{
  crt_write ("\a\a");
  error_lines (message, detail);
  crt_write ("\a\a");
  delay (2000);
}

// Names the fault and stops with error 5.
void sysop_stop (const std::string &message)
{
  error_lines (message, "");
  run_error (dos_access_denied);
}

// Names the log the warnings go to, and hands it the ones given before.
void set_sysop_warning_log (sysop_warning_log log)
{
  warnings_logged = log;
  if (log == nullptr)
    return;
  for (const std::string &text : unlogged)
    log (text);
  unlogged.clear ();
}

void sysop_warnings_only_to (sysop_warning_log log)
{
  set_sysop_warning_log (log);
  warnings_logged_alone = true;
}

// Warns the sysop, and goes on.
void sysop_warning (const std::string &text)
{
  if (!warnings_logged_alone)
    write_standard_warning (text);
  if (warnings_logged != nullptr)
    warnings_logged (text);
  else if (unlogged.size () < unlogged_cap)
    unlogged.push_back (text);
}
