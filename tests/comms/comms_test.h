// What the comms tests share: the far ends of the lines COM 1-9 are wired to
// in this test program, and waiting with a deadline.
#pragma once

#include <functional>
#include <string>

// The test program's own end of COM n's line (-1 when the line is not a
// socket pair): COM1, COM2, COM3 and COM5 are socket pairs (fd:N), COM6 a
// pseudo-terminal whose master is com_peer[6], COM4 and COM7 devices that do
// not exist, COM9 a descriptor that is not open.
extern int com_peer[10];

// Sends bytes from the far end of COM n's line.
void peer_send (int com, const std::string &bytes);
// Reads up to count bytes arriving at the far end within the deadline.
std::string peer_receive (int com, size_t count, int timeout_ms = 5000);
// Whatever has arrived at the far end, without waiting.
std::string peer_drain (int com);

// Waits (in wait_event) until done () holds; false at the deadline.
bool wait_for (const std::function<bool ()> &done, int timeout_ms = 5000);
