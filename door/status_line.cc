// The status line on the bottom row of the local screen: the caller's name
// (cut short of the centred door name) and the door and node, drawn once,
// and the minutes and seconds left, redrawn at every refresh. It only draws:
// the time limit is the watchdogs'.
#include "door/status_line.h"

#include "door/door_state.h"
#include "door/output.h"
#include "door/utilities.h"
#include "door/watchdogs.h"
#include "platform/crt.h"

namespace {

// The time part starts here and must stop short of the last column, where a
// write would scroll the whole screen.
constexpr int time_column = 70;
constexpr std::size_t time_width = crt_columns - time_column;

}  // namespace

// Redraws the status line in the status colours.
void door_status_update ()
{
  door_state_t &d = door_state;
  int row = d.screen_rows;
  int cursor_x = crt_where_x (), cursor_y = crt_where_y ();
  cursor_off ();
  crt_window (1, 1, crt_columns, row);
  int fore = d.local_fore, back = d.local_back;
  door_local_foreground (d.status_fore);
  door_local_background (d.status_back);

  if (d.status_pending) {
    std::string s = d.door_name + " - Node " + number_text (d.node);
    int column = 40 - static_cast<int> (s.size ()) / 2;
    if (column < 1)
      column = 1;
    // A long name ends a blank before the door name instead of running
    // through it.
    std::string name = d.user_first_name + " " + d.user_last_name;
    std::size_t name_room = column > 2 ? static_cast<std::size_t> (column - 2) : 0;
    crt_goto_xy (1, row);
    crt_clr_eol ();
    crt_write (name.substr (0, name_room));
    crt_goto_xy (column, row);
    crt_write (s.substr (0, crt_columns - column));
    d.status_pending = false;
  }

  // The minute now running counts down from 60 seconds to 1.
  elapsed_time e = door_elapsed_time ();
  long m = door_minutes_left (e) - 1;
  long s = 60 - e.seconds;
  std::string text = number_text (m) + ":" + number_text (s) + "   ";
  crt_goto_xy (time_column, row);
  crt_write (text.substr (0, time_width));

  door_local_foreground (fore);
  door_local_background (back);
  crt_window (1, 1, crt_columns, row - 1);
  crt_goto_xy (cursor_x, cursor_y);
  cursor_on ();
}
