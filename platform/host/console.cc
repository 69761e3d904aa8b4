// The console: where the text page is shown and where local keys come from,
// chosen by ROLVAN_CONSOLE. With "none" the page stays in memory, no key ever
// arrives, and the stop signals alone end local play.
#include "platform/host/host.h"
#include "platform/keyboard.h"

namespace {

struct console_state {
  bool started = false;
  bool hung_up = false;
};

console_state con;

}  // namespace

void console_start ()
{
  signals_install ();
  con.started = true;
}

void console_end ()
{
}

void console_page_changed ()
{
}

void console_flush ()
{
}

void console_bell ()
{
}

bool console_has_keyboard ()
{
  return false;
}

void console_take_keys (std::string &codes)
{
  codes.clear ();
}

int console_input_fd ()
{
  return -1;
}

int console_input_wait_ms ()
{
  return -1;
}

void console_input_ready (bool)
{
}

bool console_show_message (const std::string &)
{
  return false;
}

bool console_hung_up ()
{
  return con.hung_up || signals_stop_received ();
}
