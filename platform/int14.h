// The FOSSIL driver behind software interrupt 14h, serving COM n's line for
// port DX = n - 1. Resident unless ROLVAN_FOSSIL=none, which is looked at
// when the driver is first called and when a port is initialised.
#pragma once

#include "platform/registers.h"

// Software interrupt 14h: AH selects the function, DX the port. The call goes
// to the handler on the interrupt (the FOSSIL driver's own, unless a resident
// program took the interrupt over and chains to it).
void int14 (registers &r);

// The handler of interrupt 14h, and taking it over.
using software_interrupt = void (*) (registers &r);
software_interrupt get_int14_handler ();
void set_int14_handler (software_interrupt handler);

// The FOSSIL driver's own handler.
void fossil_driver (registers &r);
