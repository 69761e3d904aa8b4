// The system log through syslog(3): the sysop's error and warning lines under
// the ident "rolvan" and the facility LOG_USER, wherever the system keeps them
// (/dev/log's reader: journald, rsyslog).
#include <syslog.h>

#include "platform/host/host.h"

void host_system_log (bool warning, const std::string &text)
{
  static bool opened = false;
  if (!opened) {
    ::openlog ("rolvan", LOG_PID, LOG_USER);
    opened = true;
  }
  ::syslog (warning ? LOG_WARNING : LOG_ERR, "%s", text.c_str ());
}
