// Terminal identity: a character device by its device number (/dev/tty
// standing for the controlling terminal, read from /proc/self/stat), any
// other file by its file system and inode.
#include "platform/host/terminal_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

#include "platform/host/line_options.h"

namespace {

// The device number of the process's controlling terminal (0 when none),
// from the tty_nr field of /proc/self/stat.
dev_t controlling_terminal ()
{
  std::ifstream in ("/proc/self/stat");
  std::stringstream s;
  s << in.rdbuf ();
  std::string stat = s.str ();
  std::size_t close = stat.rfind (')');
  if (close == std::string::npos)
    return 0;
  std::istringstream fields (stat.substr (close + 1));
  std::string state;
  long ppid, pgrp, session, tty_nr = 0;
  if (!(fields >> state >> ppid >> pgrp >> session >> tty_nr) || tty_nr == 0)
    return 0;
  unsigned major_nr = (tty_nr >> 8) & 0xfff;
  unsigned minor_nr = (tty_nr & 0xff) | ((tty_nr >> 12) & 0xfff00);
  return makedev (major_nr, minor_nr);
}

terminal_identity identity_of_stat (const struct stat &st)
{
  terminal_identity id;
  id.known = true;
  if (S_ISCHR (st.st_mode)) {
    id.device = true;
    id.dev = st.st_rdev == makedev (5, 0) ? controlling_terminal () : st.st_rdev;
  } else {
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  return id;
}

}  // namespace

terminal_identity identity_of_descriptor (int fd)
{
  struct stat st;
  if (fd < 0 || ::fstat (fd, &st) != 0)
    return terminal_identity {};
  return identity_of_stat (st);
}

std::vector<terminal_identity> identities_of_setting (const std::string &setting)
{
  line_form form = line_parse_setting (setting);
  struct stat st;
  if (!form.fault.empty ())
    return {};
  if (form.kind == line_kind::stdio)
    return {identity_of_descriptor (0), identity_of_descriptor (1)};
  if (form.kind == line_kind::descriptor)
    return {identity_of_descriptor (int (form.number))};
  if (form.kind == line_kind::device && ::stat (form.device.c_str (), &st) == 0)
    return {identity_of_stat (st)};
  return {};
}

bool identity_among (const std::vector<terminal_identity> &ids, const terminal_identity &id)
{
  for (const terminal_identity &i : ids)
    if (i == id)
      return true;
  return false;
}
