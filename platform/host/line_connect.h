// The host's side of the caller's lines: what ROLVAN_COM<n> connects to, as
// descriptors, and the connection step for each kind of line. The model
// sees lines through platform/host/line.h only.
#pragma once

#include <termios.h>

#include <string>

// One connected line as line_connect leaves it.
struct host_line_fds {
  int in_fd = -1, out_fd = -1;
  bool telnet = false;  // speaks telnet (listen:PORT, or the ,telnet option)
  bool modem = false;   // a terminal device with modem lines (DCD, DTR)
  bool tty = false;     // a terminal device (speed and DTR apply)
  bool is_socket = false;
  bool restore_termios = false;  // in_fd's modes are put back at the end
  termios saved {};
  int saved_in_flags = -1, saved_out_flags = -1;  // descriptor flags to put back
};

// COM n's setting: the door's (line_set_setting), else ROLVAN_COM<n>, else
// the default device /dev/ttyS<n-1>.
std::string line_setting_for (int n);

// Connects COM n's line by its setting (the value of ROLVAN_COM<n>, or the
// default device). False when it cannot be connected.
bool line_connect (int n, const std::string &setting, host_line_fds &fds);
// Why the latest line_connect failed, in the system's words.
std::string line_connect_failure ();

// Puts a terminal device at the nearest standard speed.
void line_tty_speed (int fd, uint32_t baud);
// Puts a terminal device at a character format.
void line_tty_format (int fd, int data_bits, char parity, int stop_bits);
// Raises or drops DTR on a terminal device with modem lines.
void line_tty_dtr (int fd, bool on);
// True when the modem lines report carrier (DCD).
bool line_tty_dcd (int fd);

// Write system calls made on COM n's line so far (for the benchmarks).
long line_write_calls (int n);
