// Reading the BBS's drop file for the configured BBS type (or running a
// console logon), then normalising the Door state, the one home of these
// rules: control characters of the texts as dots, the caller's names in
// upper case and at most 30 characters, node 0 as 1, colour from graphics,
// time cut to the maximum. The readers give the values as they found them.
#pragma once

void read_drop_file ();
