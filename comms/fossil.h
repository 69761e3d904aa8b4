// The calls the door makes to a FOSSIL driver through software interrupt
// 14h, each for the FOSSIL port number the port layer has selected.
#pragma once

#include <cstdint>

// The FOSSIL port number passed in DX (COM1 = 0).
void fossil_select_port (uint16_t number);
uint16_t fossil_port_number ();

// Line setting: 8 data bits, no parity, 1 stop bit at the speed (300-19200;
// other speeds are requested as code 000).
void fossil_set_speed (uint32_t baud);
// Sends a character; the driver waits until it fits in its buffer. False
// when the driver reports a time-out instead (the character is not sent).
bool fossil_send (uint8_t ch);
// Hands the driver up to count characters without waiting; returns how many
// it took.
uint16_t fossil_send_block (const uint8_t *bytes, uint16_t count);
// Takes a received character without waiting: false (and ch 0) when none.
bool fossil_receive (uint8_t &ch);
// True when a received character is waiting.
bool fossil_char_ready ();
// True while the driver reports carrier (DCD).
bool fossil_carrier ();
// Initialises the port; true when the driver answers with its signature.
bool fossil_init ();
// De-initialises the port.
void fossil_deinit ();
// Returns once the driver's output buffer has been sent.
void fossil_flush_output ();
// Discards the driver's output buffer.
void fossil_purge_output ();
