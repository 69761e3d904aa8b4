// The FOSSIL driver behind software interrupt 14h, serving COM n's line for
// port DX = n - 1. Resident unless ROLVAN_FOSSIL=none.
#pragma once

#include "platform/registers.h"

// Software interrupt 14h: AH selects the function, DX the port.
void int14 (registers &r);
