// What the benches share: a temporary directory of their own, and the
// processor time and wake-ups of a process read from /proc.
#pragma once

#include <sys/types.h>
#include <dirent.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// A new, empty directory /tmp/rolvan-<what>-XXXXXX; the bench stops when it
// cannot be made.
inline std::string bench_temporary_directory (const std::string &what)
{
  std::string pattern = "/tmp/rolvan-" + what + "-XXXXXX";
  if (::mkdtemp (pattern.data ()) == nullptr) {
    std::fprintf (stderr, "bench: cannot make a directory %s: %s\n", pattern.c_str (), std::strerror (errno));
    std::exit (1);
  }
  return pattern;
}

// Removes a directory made by bench_temporary_directory and all in it.
inline void bench_remove_directory (const std::string &dir)
{
  std::error_code error;
  std::filesystem::remove_all (dir, error);
  if (error)
    std::fprintf (stderr, "bench: could not remove %s: %s\n", dir.c_str (), error.message ().c_str ());
}

// What a process's threads have used, summed over /proc/<pid>/task/*.
// A wake-up is a sleep that ends, so the wake-ups are the voluntary context
// switches (each one a sleep the thread chose); the involuntary ones are
// other load taking the processor away, counted apart.
struct bench_load {
  double cpu_ns = 0;      // time on a processor (schedstat)
  long run_periods = 0;   // times a thread was put on a processor (schedstat)
  long wakeups = 0;       // voluntary_ctxt_switches
  long preempted = 0;     // nonvoluntary_ctxt_switches
  int threads = 0;
};

inline bench_load bench_load_of (pid_t pid)
{
  bench_load load;
  const std::string dir = "/proc/" + std::to_string (pid) + "/task";
  DIR *d = ::opendir (dir.c_str ());
  if (d == nullptr)
    return load;
  while (dirent *e = ::readdir (d)) {
    if (e->d_name[0] == '.')
      continue;
    const std::string task = dir + "/" + e->d_name;
    std::ifstream sched (task + "/schedstat");
    double run_ns = 0, wait_ns = 0;
    long periods = 0;
    if (sched >> run_ns >> wait_ns >> periods) {
      load.cpu_ns += run_ns;
      load.run_periods += periods;
      load.threads++;
    }
    std::ifstream status (task + "/status");
    std::string line;
    while (std::getline (status, line)) {
      if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
        load.wakeups += std::atol (line.c_str () + std::strlen ("voluntary_ctxt_switches:"));
      else if (line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
        load.preempted += std::atol (line.c_str () + std::strlen ("nonvoluntary_ctxt_switches:"));
    }
  }
  ::closedir (d);
  return load;
}
