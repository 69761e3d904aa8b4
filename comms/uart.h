// The internal UART driver: interrupt-driven receive and transmit ring
// buffers for the 8250 serial chips of COM1-COM4, reached only through
// port_in/port_out, the interrupt vectors and the interrupt flag.
#pragma once

#include <cstddef>
#include <cstdint>

// Status bits of a port.
namespace uart_status_bits {
constexpr uint8_t receive_empty = 0x01, receive_full = 0x02, transmit_empty = 0x04,
                  transmit_full = 0x08, receive_overflow = 0x10, transmit_overflow = 0x20;
}

// Opens port p (1-4) with ring buffers of the sizes and hooks its interrupt;
// false when p is not 1-4 or is already open.
bool uart_open (int p, uint16_t receive_size, uint16_t transmit_size);
// Closes port p, putting back the interrupt enable, mask and vector.
void uart_close (int p);
// Closes every open port, 1 to 4.
void uart_close_all ();

// Speed (clamped to 50-115200), data bits 5-8, parity letter N E O M S and
// stop bits 1 or 2; raises DTR, RTS and OUT2; empties both buffers.
void uart_set_line (int p, uint32_t baud, int data_bits, char parity, int stop_bits);

// As uart_set_line, but the divisor latch keeps the speed the port has.
void uart_set_format (int p, int data_bits, char parity, int stop_bits);

// Empties the receive ("I"), transmit ("O") or both ("B") buffers.
void uart_purge (int p, char which);

// The next received byte, or 0 when the receive buffer is empty.
uint8_t uart_read (int p);
// Puts a byte into the transmit buffer, waiting while it is full.
void uart_write (int p, uint8_t ch);
// Puts count bytes into the transmit buffer in order, as many at a time as
// it has room for, waiting while it is full. Every wait for room and for
// the buffer to empty is under the program's watch (platform/idle.h): one
// it gives up drops what is left.
void uart_write_block (int p, const uint8_t *bytes, size_t count);
// True when the modem status reports carrier (DCD); needs no open port.
bool uart_carrier (int p);
// Waits until the transmit buffer is empty and its interrupt is off.
void uart_drain (int p);

// True when the receive buffer holds a character (status bit 0 clear).
bool uart_char_ready (int p);
// The status byte of port p (0 for a port that is not open).
uint8_t uart_status (int p);

// The interrupt handler on the ports' vectors.
void uart_interrupt ();
