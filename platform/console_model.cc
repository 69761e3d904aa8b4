// The PC registered with the host's console: the page, its cursor and the
// key decoder behind the console's callback tables.
#include "platform/console_model.h"

#include <string_view>

#include "platform/crt.h"
#include "platform/host/host.h"
#include "platform/host/line.h"
#include "platform/key_decoder.h"

namespace {

key_decoder decoder;
std::string decoded;

const uint8_t *page_cells ()
{
  return crt_page ();
}

void page_cursor (int &x, int &y, bool &hidden)
{
  x = crt_cursor_x ();
  y = crt_cursor_y ();
  hidden = crt_cursor_hidden ();
}

void keys_feed (const char *bytes, size_t n)
{
  decoder.feed (std::string_view (bytes, n), decoded);
}

bool keys_pending ()
{
  return decoder.pending ();
}

void keys_expire ()
{
  decoder.expire (decoded);
}

void keys_reset ()
{
  decoder.reset ();
}

void show_notice (const std::string &text)
{
  crt_write (text);
}

const console_page_source page {crt_columns, crt_max_rows, page_cells, crt_rows, page_cursor};
const console_key_sink keys {keys_feed, keys_pending, keys_expire, keys_reset};

}  // namespace

void console_model_start ()
{
  line_set_notice (show_notice);
  console_start (page, keys);
}

void console_model_take_keys (std::string &codes)
{
  console_read_keys ();
  codes.swap (decoded);
  decoded.clear ();
}
