// The vector table and the interrupt lock. The lock is recursive so that the
// program (and a handler) may nest disable/enable pairs; an enable without a
// matching disable is ignored, as STI on an already enabled processor.
#include "platform/vectors.h"

#include "platform/host/line.h"
#include "platform/serial_hw.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<interrupt_handler> vector_table[256];
std::recursive_mutex interrupt_lock;
thread_local int disable_depth = 0;
// The device thread found the lock taken: it wants a kick at the next enable.
std::atomic<bool> delivery_waiting {false};

}  // namespace

interrupt_handler get_vector (int n)
{
  if (n < 0 || n > 255)
    return nullptr;
  return vector_table[n].load ();
}

void set_vector (int n, interrupt_handler handler)
{
  if (n < 0 || n > 255)
    return;
  vector_table[n].store (handler);
}

void disable_interrupts ()
{
  interrupt_lock.lock ();
  ++disable_depth;
}

void enable_interrupts ()
{
  if (disable_depth == 0)
    return;
  --disable_depth;
  interrupt_lock.unlock ();
  if (disable_depth == 0 && delivery_waiting.exchange (false))
    line_kick ();
}

bool try_disable_interrupts ()
{
  delivery_waiting.store (true);
  if (!interrupt_lock.try_lock ())
    return false;
  delivery_waiting.store (false);
  ++disable_depth;
  return true;
}
