// The standings bulletins, ANSI and plain text, for the BBS to show.
#pragma once

void write_bulletins ();
