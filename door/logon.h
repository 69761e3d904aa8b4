// The console logons for the BBS types that read no drop file, and the
// system-information screen.
#pragma once

void maintenance_logon ();
void local_logon ();
void sysop_fast_logon ();
// The sysop fast logon's last line, "Assuming user name of : " and the names
// as the drop-file step has normalised them; read_drop_file writes it then.
void sysop_fast_logon_name ();
void show_system_info ();
