// The file-exists test and the video services of the local screen: adapter
// type, cursor shape and the save and restore of one page. The text
// conversions are the run-time library's (platform/text_conversions.cc).
#include "door/utilities.h"

#include <cstring>

#include "platform/crt.h"
#include "platform/dos_file.h"
#include "platform/registers.h"
#include "platform/video_bios.h"

namespace {

// One 80x25 page of character and attribute pairs, and the cursor beside it.
constexpr std::size_t screen_save_size = 4000;
uint8_t screen_save_buffer[screen_save_size];
int saved_cursor_x = 1, saved_cursor_y = 1;

}  // namespace

// True when the named file opens for reading; nothing is created.
bool file_exists (const std::string &name)
{
  return dos_file_exists (name);
}

// The adapter from the EGA information call, else from the equipment word.
int adapter_type ()
{
  registers r;
  r.ax = 0x1200;
  r.bx = 0x0010;
  int10 (r);
  if (r.bx != 0x0010)
    return r.bh () == 0 ? 3 : 2;
  int mode = (int11 () >> 4) & 3;
  return mode == 3 ? 0 : 1;
}

// Scan lines per character of the current font.
int character_height ()
{
  switch (adapter_type ()) {
    case 0:
      return 14;
    case 1:
      return 8;
    default: {
      registers r;
      r.ax = 0x1130;
      r.bx = 0x0000;
      int10 (r);
      return r.cx;
    }
  }
}

// The paragraph of text memory for the adapter in use.
uint16_t screen_segment ()
{
  int type = adapter_type ();
  return (type == 0 || type == 2) ? 0xB000 : 0xB800;
}

// Hides the cursor.
void cursor_off ()
{
  registers r;
  r.ax = 0x0100;
  r.cx = 0x2000;
  int10 (r);
}

// Shows the normal underline cursor for the adapter's font.
void cursor_on ()
{
  int height = character_height ();
  registers r;
  r.ax = 0x0100;
  r.cx = static_cast<uint16_t> (((height - 2) & 0xff) << 8 | ((height - 1) & 0xff));
  int10 (r);
}

// Copies the first page of text memory and the cursor into the save buffer.
void save_screen ()
{
  std::memcpy (screen_save_buffer, text_memory (screen_segment ()), screen_save_size);
  saved_cursor_x = crt_where_x ();
  saved_cursor_y = crt_where_y ();
}

// Copies the save buffer back and puts the cursor where it was.
void restore_screen ()
{
  std::memcpy (text_memory (screen_segment ()), screen_save_buffer, screen_save_size);
  crt_goto_xy (saved_cursor_x, saved_cursor_y);
}
