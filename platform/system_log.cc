// The system log's records: the node's prefix, one record per line, the
// host's syslog underneath (or a test's sink).
#include "platform/system_log.h"

#include "platform/host/host.h"
#include "platform/text_conversions.h"

namespace {

bool opened = false;
bool node_named = false;
std::string prefix;
system_log_sink sink = nullptr;

// The node parameter as a record shows it: its first characters, control
// characters as dots; "(none)" for no parameter.
std::string node_shown (const std::string &node)
{
  if (node.empty ())
    return "(none)";
  return printable_text (node.substr (0, 8));
}

// Sends each non-empty line of text, leading blanks removed, as a record
// after the node's prefix.
void send_lines (bool warning, const std::string &text)
{
  if (!node_named)
    return;
  std::size_t start = 0;
  while (start <= text.size ()) {
    std::size_t end = text.find ('\n', start);
    if (end == std::string::npos)
      end = text.size ();
    std::string line = text.substr (start, end - start);
    std::size_t first = line.find_first_not_of (' ');
    if (first != std::string::npos) {
      // A line that names the node itself keeps its own words.
      std::string record = line.compare (first, prefix.size (), prefix) == 0 ? line.substr (first)
                                                                              : prefix + line.substr (first);
      if (sink != nullptr)
        sink (warning, record);
      else if (opened)
        host_system_log (warning, record);
    }
    start = end + 1;
  }
}

}  // namespace

void system_log_open ()
{
  opened = true;
}

void system_log_name_node (const std::string &node)
{
  node_named = true;
  prefix = "node " + node_shown (node) + ": ";
}

void system_log_error (const std::string &text)
{
  send_lines (false, text);
}

void system_log_warning (const std::string &text)
{
  send_lines (true, text);
}

void set_system_log_sink (system_log_sink s)
{
  sink = s;
}

void system_log_forget_node ()
{
  node_named = false;
  prefix.clear ();
}
