// The console logons for the BBS types that read no drop file, and the
// system-information screen.
#pragma once

void maintenance_logon ();
void local_logon ();
void sysop_fast_logon ();
void show_system_info ();
