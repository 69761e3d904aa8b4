// DOOR32.SYS, the drop file of today's BBS packages: the caller's line as
// local, a COM port or an inherited telnet socket, and the caller.
#pragma once

// Reads DOOR32.SYS (BBS type DOOR32) into the Door state; a socket handle
// becomes the caller's line. A handle that is no open socket (or no COM port
// 1-9) ends the program with a drop-file error before anything is sent.
void read_door32 ();
