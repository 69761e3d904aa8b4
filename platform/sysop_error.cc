// The sysop's error lines, written once for every stop and warning that names
// a fault to mend: the local screen and standard error here, the log through
// the function the program registers.
#include "platform/sysop_error.h"

#include "platform/crt.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

namespace {

sysop_error_log logged = nullptr;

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
