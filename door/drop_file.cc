// The drop-file step of start-up: the reader (or console logon) chosen by
// the BBS type, then the normalisation every reader shares: control
// characters as dots, upper-case names, node, colour, time limit. The readers
// themselves live beside this file.
#include "door/drop_file.h"

#include "door/control_file.h"
#include "door/door32.h"
#include "door/door_state.h"
#include "door/drop_file_readers.h"
#include "door/logon.h"
#include "door/utilities.h"

// Reads the caller's data for the configured BBS type and normalises it.
void read_drop_file ()
{
  door_state_t &d = door_state;
  control_file_com_port = d.com_port;
  d.baud_rate = 0;
  d.baud_rate_over_16_bits = false;
  d.com_port = 0;
  switch (d.bbs_type) {
    case bbs_maint: maintenance_logon (); break;
    case bbs_local: local_logon (); break;
    case bbs_sysop: sysop_fast_logon (); break;
    case bbs_rbbs: read_dorinfo (); break;
    case bbs_pcb12: read_pcboard12 (); break;
    case bbs_wwiv: read_chain_txt (); break;
    case bbs_phoenix: read_info_bbs (); break;
    case bbs_wildcat: read_callinfo_bbs (); break;
    case bbs_pcb14: read_pcboard14 (); break;
    case bbs_doorsys: read_door_sys (); break;
    case bbs_spitfire: read_sfdoors_dat (); break;
    case bbs_2am: read_jumper_dat (); break;
    case bbs_door32: read_door32 (); break;
    default: break;
  }
  // The caller's names travel to other callers' screens, the bulletins and
  // the log: no control character of the file goes with them.
  d.user_first_name = printable_text (upper_text (d.user_first_name)).substr (0, user_name_cap);
  d.user_last_name = printable_text (upper_text (d.user_last_name)).substr (0, user_name_cap);
  d.bbs_name = printable_text (d.bbs_name);
  d.sysop_first_name = printable_text (d.sysop_first_name);
  d.sysop_last_name = printable_text (d.sysop_last_name);
  if (d.node == 0)
    d.node = 1;
  d.colour = d.graphics >= 3;
  if (static_cast<int32_t> (d.time_limit) > static_cast<int32_t> (d.max_time))
    d.time_limit = static_cast<int16_t> (d.max_time);
  // The sysop fast logon names the player as the rules above made him.
  if (d.bbs_type == bbs_sysop)
    sysop_fast_logon_name ();
}
