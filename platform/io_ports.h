// The PC's I/O port space as the serial drivers see it: the registers of the
// four 8250 UARTs (COM1 3F8h, COM2 2F8h, COM3 3E8h, COM4 2E8h) and of the 8259
// interrupt controller (20h, 21h). Other addresses read FFh and ignore writes.
#pragma once

#include <cstdint>

// Reads the I/O port at address.
uint8_t port_in (uint16_t address);

// Writes value to the I/O port at address.
void port_out (uint16_t address, uint8_t value);
