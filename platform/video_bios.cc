// The video BIOS and the equipment list of an EGA-class colour adapter over
// the virtual text page, and the text-memory segments.
#include "platform/video_bios.h"

#include "platform/crt.h"
#include "platform/host/host.h"

namespace {

// Memory at B000h: no monochrome adapter shows it.
uint8_t mono_memory[crt_columns * crt_max_rows * 2];

}  // namespace

void int10 (registers &r)
{
  switch (r.ah ()) {
  case 0x01:
    crt_set_cursor_shape (r.cx >> 8, r.cx & 0xff);
    break;
  case 0x03:
    r.dx = static_cast<uint16_t> (((crt_cursor_y () - 1) << 8) | (crt_cursor_x () - 1));
    r.cx = static_cast<uint16_t> ((crt_cursor_start () << 8) | crt_cursor_end ());
    break;
  case 0x0f:
    r.ax = static_cast<uint16_t> ((crt_columns << 8) | 0x03);
    r.set_bh (0);
    break;
  case 0x11:
    if (r.al () == 0x30) {
      r.cx = crt_rows () > 25 ? 8 : 16;
      r.dx = static_cast<uint16_t> ((r.dx & 0xff00) | (crt_rows () - 1));
    }
    break;
  case 0x12:
    if (r.bl () == 0x10) {
      r.set_bh (0);     // colour display
      r.set_bl (3);     // 256 KB of video memory
      r.cx = 0x0009;    // feature bits 0, switches: EGA colour display
    }
    break;
  default:
    break;
  }
}

uint16_t int11 ()
{
  return 0x0020;  // initial video mode 80x25 colour
}

uint8_t *text_memory (uint16_t segment)
{
  if (segment == 0xb800)
    return crt_page ();
  if (segment == 0xb000)
    return mono_memory;
  return nullptr;
}
