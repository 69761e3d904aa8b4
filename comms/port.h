// The one serial-port interface of the door runtime, over two drivers: the
// program's own interrupt-driven UART driver and the FOSSIL driver. It keeps
// which driver is in use and which port is open.
#pragma once

#include <cstddef>
#include <cstdint>

void port_use_fossil ();
void port_use_internal ();

// Opens port n (1 = COM1), closing what the driver had open first.
void port_open (int n);
void port_close ();

// Whether the last port_open succeeded.
bool port_opened ();

// 8 data bits, no parity, 1 stop bit at the speed.
void port_set_speed (uint32_t baud);

// As port_set_speed, but the port keeps the speed it has: the internal
// driver leaves its divisor; a FOSSIL port is locked, so the driver is asked
// for the speed as ever.
void port_keep_speed (uint32_t baud);

// Sends one character; returns once the driver has accepted it.
void port_send_char (uint8_t ch);

// Sends count characters in order, as many at a time as the driver takes;
// returns once it has accepted the last, or once a wait for room was given
// up (the program's watch, platform/idle.h), the rest dropped.
void port_send_block (const uint8_t *bytes, size_t count);

// Takes the next received character (0 when none is waiting).
uint8_t port_receive_char ();

// True when a received character is waiting; consumes nothing.
bool port_char_ready ();

// True while the caller's carrier is present.
bool port_carrier ();

// Waits until pending output has been sent.
void port_flush_output ();

// Discards output still waiting to be sent.
void port_purge_output ();
