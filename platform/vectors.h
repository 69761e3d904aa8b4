// The interrupt vector table and the processor's interrupt flag. Hardware
// interrupts are delivered by the platform's device thread, which calls the
// handler on vector IRQ + 8 while holding the same lock that
// disable_interrupts takes, so a handler never runs inside a section the
// program protects.
#pragma once

using interrupt_handler = void (*) ();

// The handler installed on vector n (0-255); nullptr when none.
interrupt_handler get_vector (int n);

// Installs handler on vector n.
void set_vector (int n, interrupt_handler handler);

// Clears the interrupt flag: no hardware interrupt is delivered until the
// matching enable_interrupts. One thread may nest these calls.
void disable_interrupts ();

// Sets the interrupt flag again (the outermost call of a nested pair).
void enable_interrupts ();
