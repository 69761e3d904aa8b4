// The caller's port, checked before it is opened and, for the FOSSIL driver,
// as it is opened: the port's name, the setting that gives it a line, and the
// control-file key that chooses another driver.
#include "door/line_check.h"

#include "door/control_file.h"
#include "door/door_state.h"
#include "door/utilities.h"
#include "platform/line_options.h"
#include "platform/runtime.h"

namespace {

// The ports the internal driver's chips are wired to.
constexpr int internal_highest_port = 4;

// The configuration error's form for a dead line, and the end.
[[noreturn]] void dead_line (const std::string &message, const std::string &detail)
{
  door_state.end_reason = call_end::no_line;
  config_error (message, detail);
  halt (0);
}

}  // namespace

line_problem door_line_problem (const std::string &control_file_name,
                                const std::function<std::string ()> &line_fault)
{
  const door_state_t &d = door_state;
  std::string port = "COM" + number_text (d.com_port);
  if (!d.use_fossil && (d.com_port < 1 || d.com_port > internal_highest_port))
    return {port + " is beyond the internal driver",
            "INTERNAL in " + control_file_name + " reaches COM1-COM4 only (remove it for FOSSIL)"};
  std::string fault = line_fault ();
  if (fault.empty ())
    return {};
  return {port + " has no line", (d.line_setting.empty () ? "" : "LINE ") + fault + " (set ROLVAN_COM"
                                     + number_text (d.com_port) + " or LINE)"};
}

// Ends the call at start-up when its port has no line the driver can reach.
void door_check_line (const std::string &control_file_name)
{
  line_problem problem
      = door_line_problem (control_file_name, [] { return com_line_fault (door_state.com_port); });
  if (!problem.message.empty ())
    dead_line (problem.message, problem.detail);
}

// Ends the call when no FOSSIL driver answered for the caller's port.
void door_no_fossil (const std::string &control_file_name)
{
  dead_line ("No FOSSIL driver answers for COM" + number_text (door_state.com_port),
             "no FOSSIL driver is resident (add INTERNAL to " + control_file_name + ")");
}
