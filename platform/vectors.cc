// The vector table and the interrupt lock. The lock is recursive so that the
// program (and a handler) may nest disable/enable pairs; an enable without a
// matching disable is ignored, as STI on an already enabled processor.
#include "platform/vectors.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<interrupt_handler> vector_table[256];
std::recursive_mutex interrupt_lock;
thread_local int disable_depth = 0;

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
}
