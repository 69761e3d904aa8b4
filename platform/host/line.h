// COM n's line (n = 1-9) as the model above sees it: bytes arriving, bytes
// to send, the carrier, the speed and DTR, and the device thread that serves
// them. What the line is (a terminal device, standard input and output, a
// socket, a telnet caller) is the host's business; ROLVAN_COM<n> chooses it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/line_telnet.h"

// Opens COM n's line when it is not open yet; false when it cannot be opened
// (no such device, refused, bad setting). A line stays open for the run.
bool line_open (int n);
// Opens COM n's line as line_open does; empty when it is open, else its
// setting and why it cannot be opened ("/dev/ttyS1: No such file or directory").
std::string line_open_fault (int n);

// The next byte received, or -1 when none is waiting.
int line_read (int n);
// True when a received byte is waiting.
bool line_data_ready (int n);
// Discards bytes received and not yet read.
void line_purge_input (int n);

// Queues a byte for sending; false when the output buffer is full. Output to
// a line without carrier is discarded (and accepted).
bool line_write (int n, uint8_t byte);
// Queues as many of count bytes as the output buffer takes, in order, and
// returns how many it took (all of them on a line without carrier, which
// discards them).
int line_write_block (int n, const uint8_t *bytes, int count);
// Bytes queued and not yet handed to the line.
int line_output_pending (int n);
// Discards queued output.
void line_purge_output (int n);
// Hands queued output of every line to the host at once.
void line_flush_all ();

// At the end of the process: hands every line's pending output over and
// waits until the far end has taken it (a socket's or a pipe's queue empty,
// a pseudo-terminal's reader given 200 ms after the last write; at most two
// seconds in all), and puts terminal modes and descriptor flags back as they
// were. The run-time library calls it after every other exit procedure.
void line_close_all ();

// At a stop the caller should hear of: the text queued on every open line,
// or, when none is open yet, written to standard output when that is a
// caller's line (a BBS that hands the caller over as standard input and
// output, before the door has read which port is his).
void line_tell_callers (const std::string &text);

// True while the caller's carrier is present.
bool line_carrier (int n);

// The caller's window as a telnet line's client reported it (NAWS); nothing
// asked or known on any other line.
telnet_window line_telnet_window (int n);

// COM n's line at one moment: what a status request reports.
struct line_status {
  bool data_ready = false;    // a received byte is waiting
  bool output_full = false;   // line_write would refuse a byte
  bool output_empty = true;   // no byte is queued
  bool carrier = false;
};
line_status line_status_of (int n);

// The speed the model programs (a terminal device follows it).
void line_set_speed (int n, uint32_t baud);
// The character format the model programs: data bits 5-8, parity letter
// N E O M S, stop bits 1 or 2 (a terminal device follows it).
void line_set_format (int n, int data_bits, char parity, int stop_bits);
// Data terminal ready (a terminal device follows it; dropping it hangs up).
void line_set_dtr (int n, bool on);

// The device the lines serve, registered by the model above them (its serial
// chips): what the device thread runs besides moving the lines' bytes.
struct line_device {
  // Once, on the device thread, before its first tick.
  void (*enter) ();
  // On every pass of the device thread; true when something happened that
  // a sleeper must see.
  bool (*tick) ();
  // True while the device still feeds COM n's line: its batch is not
  // complete yet, so a sleep does not send it.
  bool (*feeding) (int n);
};

// Starts the device thread once, and from now on runs device on it.
void line_device_start (const line_device &device);

// Asks the device thread for a pass soon (from any thread).
void line_kick ();

// Where a line shows what it waits for (a caller on a listening port) on
// the local screen; nowhere until set.
void line_set_notice (void (*show) (const std::string &text));
