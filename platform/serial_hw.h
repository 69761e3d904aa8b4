// The PC's serial hardware as one machine: four 8250 models wired to COM 1-4's
// lines and to one 8259. The lines' device thread runs serial_hw_service
// whenever a line has news or the program has made an interrupt pending.
#pragma once

// Moves bytes between the lines and the chips, follows carrier, speed and
// DTR, and delivers pending interrupts to the handlers on their vectors.
// Returns true when a handler ran.
bool serial_hw_service ();

// True while the chip wired to COM n has its transmitter interrupt on: its
// driver has more to send, so the line's batch is not complete yet.
bool serial_hw_transmitting (int n);

// For the device thread: disables interrupts when no one else has them
// disabled; otherwise false, and the next enable_interrupts kicks the device
// thread.
bool try_disable_interrupts ();

// Marks the calling thread as the device thread (interrupt context).
void serial_hw_enter_device_thread ();
