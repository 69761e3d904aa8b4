// Linked into the multinode bench's own build of the door with
// -Wl,--wrap=fcntl,--wrap=close,--wrap=rename: each hold of the shared files'
// lock file rvdata.lck, from the lock taken to its descriptor closed, is
// appended in microseconds as a line "hold N" to the file ROLVAN_BENCH_HOLDS
// names; a hold that rewrote rvscore.dat adds a line "rewrite N", from the
// lock taken to the last rename of rvscore.dat into place (what follows it,
// the bulletins, not counted). The door's own code is unchanged; only this
// build carries the trace.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

extern "C" int __real_fcntl (int fd, int cmd, ...);
extern "C" int __real_close (int fd);
extern "C" int __real_rename (const char *from, const char *to);
// What the linker puts in the place of fcntl, close and rename.
extern "C" int __wrap_fcntl (int fd, int cmd, ...);
extern "C" int __wrap_close (int fd);
extern "C" int __wrap_rename (const char *from, const char *to);

namespace {

constexpr int max_fd = 4096;
uint64_t held_since[max_fd];
// When rvscore.dat was last renamed into place during the hold.
uint64_t rewritten_at[max_fd];

uint64_t now_us ()
{
  timespec t;
  clock_gettime (CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t> (t.tv_sec) * 1000000u + static_cast<uint64_t> (t.tv_nsec) / 1000u;
}

bool base_is (const char *path, const char *name)
{
  const char *base = std::strrchr (path, '/');
  return std::strcmp (base != nullptr ? base + 1 : path, name) == 0;
}

bool is_data_lock (int fd)
{
  char link[64], target[4096];
  std::snprintf (link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink (link, target, sizeof target - 1);
  if (n <= 0)
    return false;
  target[n] = '\0';
  return base_is (target, "rvdata.lck");
}

void record (const std::string &lines)
{
  const char *name = std::getenv ("ROLVAN_BENCH_HOLDS");
  if (name == nullptr)
    return;
  int fd = open (name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return;
  (void) !write (fd, lines.data (), lines.size ());
  __real_close (fd);
}

}  // namespace

extern "C" int __wrap_fcntl (int fd, int cmd, ...)
{
  va_list ap;
  va_start (ap, cmd);
  void *arg = va_arg (ap, void *);
  va_end (ap);
  int r = __real_fcntl (fd, cmd, arg);
  if (r == 0 && cmd == F_SETLK && fd >= 0 && fd < max_fd && held_since[fd] == 0
      && static_cast<struct flock *> (arg)->l_type == F_WRLCK && is_data_lock (fd))
    held_since[fd] = now_us ();
  return r;
}

extern "C" int __wrap_rename (const char *from, const char *to)
{
  int r = __real_rename (from, to);
  if (r == 0 && base_is (to, "rvscore.dat"))
    for (int fd = 0; fd < max_fd; ++fd)
      if (held_since[fd] != 0)
        rewritten_at[fd] = now_us ();
  return r;
}

extern "C" int __wrap_close (int fd)
{
  if (fd >= 0 && fd < max_fd && held_since[fd] != 0) {
    std::string lines = "hold " + std::to_string (now_us () - held_since[fd]) + "\n";
    if (rewritten_at[fd] != 0)
      lines += "rewrite " + std::to_string (rewritten_at[fd] - held_since[fd]) + "\n";
    record (lines);
    held_since[fd] = 0;
    rewritten_at[fd] = 0;
  }
  return __real_close (fd);
}
