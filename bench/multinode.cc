// Multinode stress: 20 nodes on one door directory under MULTINODE, each a
// scripted telnet caller (DOOR32.SYS, an inherited socket, a plain-text
// terminal) playing random visits of random players from a pool, while
// random nodes are killed with SIGKILL. Every load is checked against the
// player's last completed visit (a visit killed after it left the machine
// may or may not have saved); afterwards every player's entry, the order of
// rvscore.dat and both bulletins are checked, and the shared files' lock
// hold times (median, maximum) are printed, as the traced build of the door
// records them.
//
// With --players N the door directory starts with N players of this week in
// rvscore.dat, and every node's caller leaves the machine at the same moment
// in each of a few rounds, so that all nodes save at once (no kills): every
// visit must be in rvscore.dat once the next caller's load has taken the
// lock, and each hold that rewrote rvscore.dat is set against the floor of
// that file, measured in the same run: reading it, writing, syncing and
// renaming it once.
//
// Usage: bench_multinode [seconds (60)] [nodes (20)]
//        bench_multinode --players N [rounds (3)] [nodes (20)]
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"

namespace {

using clock_type = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int pool = 60;
constexpr int turns = 99;
constexpr int money = 500000;

std::string dir;
std::atomic<bool> stopping {false};
std::atomic<int> visits {0}, refused {0}, kills {0}, checked {0}, lost {0};
std::mutex mutex;

// What a player's entry must hold: his last completed visit's turns and
// money, and when a killed visit may have saved, that one's too.
struct allowance {
  int turns;
  int money;
  bool operator== (const allowance &) const = default;
};
struct expectation {
  std::optional<allowance> done;    // none: he never played (a new player)
  std::optional<allowance> maybe;   // a killed visit's, had it saved
};
std::map<std::string, expectation> players;


int number (const std::string &s)
{
  return std::stoi (std::regex_replace (s, std::regex (","), ""));
}

// A small file's text, for what the bench reports.
std::string read_text (const std::string &name)
{
  std::ifstream in (name);
  std::string text;
  std::getline (in, text);
  return text;
}

// One call on a node: the door started on a socket, the text it sent (telnet
// commands and ANSI sequences removed) and the keys typed.
class call {
 public:
  call (int node, const std::string &name)
  {
    int sv[2];
    socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    const std::string node_dir = dir + "/NODE" + std::to_string (node);
    fs::create_directories (node_dir);
    std::ofstream (node_dir + "/DOOR32.SYS", std::ios::binary)
        << "2\r\n5\r\n38400\r\nBench BBS\r\n1\r\n" << name << "\r\n" << name << "\r\n50\r\n600\r\n0\r\n"
        << node << "\r\n";
    pid_ = fork ();
    if (pid_ == 0) {
      // The socket may be descriptor 5 already, where dup2 leaves its
      // close-on-exec as it is.
      dup2 (sv[1], 5);
      fcntl (5, F_SETFD, 0);
      chdir (dir.c_str ());
      setenv ("ROLVAN_CONSOLE", "none", 1);
      setenv ("ROLVAN_BENCH_HOLDS", (dir + "/../holds.txt").c_str (), 1);
      int null = open ("/dev/null", O_RDWR);
      dup2 (null, 0);
      dup2 (null, 1);
      dup2 (null, 2);
      const std::string n = std::to_string (node);
      execl (ROLVAN_TRACED_BIN, ROLVAN_TRACED_BIN, n.c_str (), static_cast<char *> (nullptr));
      _exit (127);
    }
    close (sv[1]);
    fd_ = sv[0];
  }
  ~call ()
  {
    close (fd_);
    if (pid_ > 0) {
      kill (pid_, SIGKILL);
      waitpid (pid_, nullptr, 0);
    }
  }
  pid_t pid () const { return pid_; }
  // How the door has ended, if it has.
  std::string end_status ()
  {
    int status = 0;
    if (pid_ <= 0 || waitpid (pid_, &status, WNOHANG) != pid_) {
      std::string where;
      for (const auto &task : fs::directory_iterator ("/proc/" + std::to_string (pid_) + "/task"))
        where += " " + read_text (task.path ().string () + "/wchan") + "/"
                 + read_text (task.path ().string () + "/syscall").substr (0, 3);
      return "still running, its threads in" + where;
    }
    pid_ = -1;
    return WIFSIGNALED (status) ? "killed by signal " + std::to_string (WTERMSIG (status))
                                : "exit code " + std::to_string (WEXITSTATUS (status));
  }

  // Waits for one of the texts after the mark; its index, -1 at the end of
  // the call or after 20 seconds.
  int wait_for (const std::vector<std::string> &texts)
  {
    const auto deadline = clock_type::now () + std::chrono::seconds (20);
    for (;;) {
      for (std::size_t i = 0; i < texts.size (); ++i)
        if (text_.find (texts[i], mark_) != std::string::npos)
          return static_cast<int> (i);
      int left = static_cast<int> (std::chrono::duration_cast<std::chrono::milliseconds> (
                                       deadline - clock_type::now ()).count ());
      if (left <= 0)
        return -1;
      pollfd p = {fd_, POLLIN, 0};
      if (poll (&p, 1, left) <= 0)
        continue;
      char buf[4096];
      ssize_t n = read (fd_, buf, sizeof buf);
      if (n <= 0)
        return -1;
      take (std::string (buf, static_cast<std::size_t> (n)));
    }
  }
  // The text since the mark, and moving the mark to the end.
  std::string since_mark () const { return text_.substr (mark_); }
  void type (const std::string &keys)
  {
    mark_ = text_.size ();
    (void) !write (fd_, keys.data (), keys.size ());
  }
  // Waits for the end of the program after the last key.
  void finish ()
  {
    int status;
    if (waitpid (pid_, &status, 0) == pid_)
      pid_ = -1;
  }

 private:
  void take (const std::string &bytes)
  {
    for (unsigned char c : bytes) {
      if (skip_ > 0) {
        --skip_;
        if (c >= 0xfb && c <= 0xfe)
          skip_ = 1;
        continue;
      }
      if (c == 0xff) {
        skip_ = 1;
        continue;
      }
      if (in_csi_) {
        in_csi_ = !(c >= 0x40 && c <= 0x7e && c != '[');
        continue;
      }
      if (c == 0x1b) {
        in_csi_ = true;
        continue;
      }
      text_ += static_cast<char> (c);
    }
  }
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string text_;
  std::size_t mark_ = 0;
  int skip_ = 0;
  bool in_csi_ = false;
};

// The menu's "You have N turns left today and $M" in a text, the last one.
std::optional<allowance> menu_allowance (const std::string &text)
{
  static const std::regex line ("You have (\\d+) turns left today and \\$([0-9,]+)");
  std::optional<allowance> found;
  for (std::sregex_iterator i (text.begin (), text.end (), line), end; i != end; ++i)
    found = allowance {std::stoi ((*i)[1]), number ((*i)[2])};
  return found;
}

// The money panel after a spin: turns left and money.
std::optional<allowance> panel (const std::string &text)
{
  static const std::regex turn ("Turn (\\d+) of (\\d+)"), score ("Your Score: \\$([0-9,]+)");
  std::optional<allowance> found;
  int left = 0, cash = -1;
  for (std::sregex_iterator i (text.begin (), text.end (), turn), end; i != end; ++i)
    left = std::stoi ((*i)[2]) - std::stoi ((*i)[1]) + 1;
  if (text.rfind ("No Turns Left!") != std::string::npos
      && text.rfind ("No Turns Left!") > text.rfind ("Turn "))
    left = 0;
  for (std::sregex_iterator i (text.begin (), text.end (), score), end; i != end; ++i)
    cash = number ((*i)[1]);
  if (cash >= 0)
    found = allowance {left, cash};
  return found;
}

// Checks what a load gave a player against what his last visits left.
void check_load (const std::string &name, const allowance &shown)
{
  std::lock_guard<std::mutex> hold (mutex);
  expectation &e = players[name];
  allowance fresh {turns, money};
  bool ok = shown == e.done.value_or (fresh) || (e.maybe && shown == *e.maybe);
  ++checked;
  if (!ok) {
    ++lost;
    std::fprintf (stderr, "%s loaded with %d turns and $%d, last saved %d and $%d\n", name.c_str (),
                  shown.turns, shown.money, e.done.value_or (fresh).turns, e.done.value_or (fresh).money);
  }
  e.done = shown;
  e.maybe.reset ();
}

// The callers of a round of --players that leave the machine together; a
// caller whose visit ends early drops out of it.
class leaving_together {
 public:
  explicit leaving_together (std::barrier<> *all) : all_ (all) {}
  ~leaving_together ()
  {
    if (all_ != nullptr)
      all_->arrive_and_drop ();
  }
  // Waits until every caller still in the round is at his bet prompt.
  void wait ()
  {
    if (all_ != nullptr)
      all_->arrive_and_wait ();
    all_ = nullptr;
  }

 private:
  std::barrier<> *all_;
};

// One visit on a node: log on, play a few spins, leave, quit. Without
// together the player is drawn from the pool and one visit in four is
// killed; with it the node's own player bets once and leaves the machine
// when every other node's caller does.
void visit (int node, std::mt19937 &random, std::barrier<> *together = nullptr)
{
  char name[16];
  std::snprintf (name, sizeof name, "Player %02d",
                 together != nullptr ? node : 1 + static_cast<int> (random () % pool));
  const std::string stored = std::string ("PLAYER ") + (name + 7);
  leaving_together leaving (together);
  call c (node, name);
  // In rounds of saves at once, a visit that ends early says where.
  struct early_end {
    call &c;
    bool report;
    bool finished = false;
    ~early_end ()
    {
      if (report && !finished) {
        const std::string text = c.since_mark ();
        std::fprintf (stderr, "visit ended early (the door %s) after: %s\n", c.end_status ().c_str (),
                      text.substr (text.size () > 300 ? text.size () - 300 : 0).c_str ());
      }
    }
  } ending {c, together != nullptr};
  // One visit in four is killed after one of its keys, a moment after it
  // is typed: at the title, during play, as the machine is left and the
  // game saved, or on the way out.
  const int kill_after = together == nullptr && random () % 4 == 0 ? 1 + static_cast<int> (random () % 8) : 0;
  int typed = 0;
  auto type = [&] (const std::string &keys) {
    c.type (keys);
    if (++typed == kill_after) {
      std::this_thread::sleep_for (std::chrono::microseconds (random () % 5000));
      if (kill (c.pid (), SIGKILL) == 0)
        ++kills;
    }
  };
  int got = c.wait_for ({"Press ENTER", "is being used by"});
  if (got != 0) {
    refused += got == 1;
    return;
  }
  type ("\r");
  if (c.wait_for ({"Please enter your selection:"}) != 0)
    return;
  std::optional<allowance> shown = menu_allowance (c.since_mark ());
  if (!shown)
    return;
  check_load (stored, *shown);
  bool saved_by_play = false;
  if (shown->turns > 0 && shown->money > 0) {
    type ("p");
    got = c.wait_for ({"(0=Quit):", "until next monday."});
    if (got == 1) {
      type ("\r");
      got = c.wait_for ({"(0=Quit):"});
    }
    if (got < 0)
      return;
    std::optional<allowance> last;
    for (int bets = together != nullptr ? 1 : 1 + static_cast<int> (random () % 4); bets > 0; --bets) {
      type (std::to_string (100 * (1 + random () % 10)) + "\r");
      got = c.wait_for ({"(0=Quit):", "[Y/n]?"});
      if (got < 0)
        return;
      last = panel (c.since_mark ());
      if (got == 1)
        break;  // the turns ran out: the play loop saved and the menu quits
    }
    if (got == 0) {
      // Leaving saves: from here a kill may come before or after the save.
      {
        std::lock_guard<std::mutex> hold (mutex);
        if (last)
          players[stored].maybe = last;
      }
      leaving.wait ();
      type ("0\r");
      got = c.wait_for ({"Please enter your selection:"});
      if (got < 0)
        return;
    }
    std::optional<allowance> after = menu_allowance (c.since_mark ());
    if (after) {
      std::lock_guard<std::mutex> hold (mutex);
      players[stored].done = after;
      players[stored].maybe.reset ();
      saved_by_play = true;
    }
  }
  // With no turns or money left the menu quits by itself.
  std::optional<allowance> now = menu_allowance (c.since_mark ());
  if (!now)
    now = shown;
  if (now->turns > 0 && now->money > 0)
    type ("q");
  if (c.wait_for ({"[Y/n]?"}) != 0)
    return;
  type ("n");
  if (c.wait_for ({"View Weekly Top Winners [Y/n]?"}) != 0)
    return;
  type ("n");
  if (c.wait_for ({"Press ENTER to return to"}) != 0)
    return;
  type ("\r");
  c.finish ();
  ending.finished = true;
  visits += saved_by_play;
}

std::string read_file (const std::string &name)
{
  std::ifstream in (name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf ();
  return s.str ();
}

// Checks rvscore.dat against every player's last visit (or a killed one's),
// its order, and both bulletins against its first rows; the faults found.
// Only the players of the pool are looked for.
int check_files (std::size_t &entry_count)
{
  const std::string bytes = read_file (dir + "/rvscore.dat");
  int faults = 0;
  auto fault = [&faults] (const std::string &what) {
    ++faults;
    std::fprintf (stderr, "FAULT: %s\n", what.c_str ());
  };
  if (bytes.size () % 63 != 0 || bytes.size () < 126)
    fault ("rvscore.dat is not whole");
  std::map<std::string, allowance> entries;
  std::map<std::string, int> seen;
  std::vector<std::string> rows;
  int previous = INT32_MAX;
  entry_count = 0;
  for (std::size_t at = 126; at + 63 <= bytes.size (); at += 63) {
    auto u = [&] (std::size_t o, int w) {
      uint32_t v = 0;
      for (int i = 0; i < w; ++i)
        v |= static_cast<uint32_t> (static_cast<uint8_t> (bytes[at + o + i])) << (8 * i);
      return v;
    };
    const std::string name = bytes.substr (at + 24, static_cast<uint8_t> (bytes[at + 23]));
    allowance a {static_cast<int16_t> (u (21, 2)), static_cast<int32_t> (u (59, 4))};
    ++entry_count;
    if (++seen[name] == 2)
      fault (name + " twice in rvscore.dat");
    if (a.money > previous)
      fault (name + " out of order");
    previous = a.money;
    if (name.starts_with ("PLAYER "))
      entries[name] = a;
    if (rows.size () < 10) {
      const std::string date = bytes.substr (at + 3, static_cast<uint8_t> (bytes[at + 2]));
      std::string money_text = std::to_string (a.money);
      for (int i = static_cast<int> (money_text.size ()) - 3; i > 0; i -= 3)
        money_text.insert (static_cast<std::size_t> (i), ",");
      rows.push_back ("          " + date + "  " + name + std::string (35 - name.size (), ' ') + "$" + money_text);
    }
  }
  for (const auto &[name, e] : players) {
    if (!e.done && !e.maybe)
      continue;
    auto it = entries.find (name);
    // A new player who never saved has no entry.
    const allowance fresh {turns, money};
    bool ok = it == entries.end () ? e.done == fresh
                                   : (e.done && it->second == *e.done) || (e.maybe && it->second == *e.maybe);
    if (!ok)
      fault (name + "'s entry " + (it == entries.end () ? std::string ("is missing")
                                    : std::to_string (it->second.turns) + " turns $" + std::to_string (it->second.money))
             + ", last visit " + (e.done ? std::to_string (e.done->turns) + " turns $" + std::to_string (e.done->money) : "none")
             + (e.maybe ? ", killed one " + std::to_string (e.maybe->turns) + " turns $" + std::to_string (e.maybe->money) : ""));
  }
  // Both bulletins whole, their rows the file's first ten.
  const std::string plain = read_file (dir + "/slots.asc"), ansi = read_file (dir + "/slots.ans");
  if (!plain.starts_with (" \r\n") || !plain.ends_with ("\r\n\r\n"))
    fault ("slots.asc is not whole");
  if (!ansi.starts_with (" \r\n") || !ansi.ends_with ("\x1b[0m\r\n"))
    fault ("slots.ans is not whole");
  for (const std::string &row : rows)
    if (plain.find (row + "\r\n") == std::string::npos)
      fault ("slots.asc lacks " + row);
  return faults;
}

// The traced door's holds of the lock, and of those that rewrote
// rvscore.dat the time from the lock taken to the file renamed into place,
// sorted, in microseconds.
void read_holds (const std::string &name, std::vector<long> &holds, std::vector<long> &rewrites)
{
  std::ifstream in (name);
  std::string what;
  for (long us; in >> what >> us;)
    (what == "rewrite" ? rewrites : holds).push_back (us);
  std::sort (holds.begin (), holds.end ());
  std::sort (rewrites.begin (), rewrites.end ());
}

// One 63-byte record of rvscore.dat.
std::string record_bytes (int16_t week, const std::string &date, const std::string &name, int32_t cash)
{
  std::string b (63, '\0');
  auto put = [&b] (std::size_t at, uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
      b[at + i] = static_cast<char> (v >> (8 * i));
  };
  auto text = [&b] (std::size_t at, const std::string &t) {
    b[at] = static_cast<char> (t.size ());
    b.replace (at + 1, t.size (), t);
  };
  put (0, static_cast<uint16_t> (week), 2);
  text (2, date);
  text (23, name);
  put (59, static_cast<uint32_t> (cash), 4);
  return b;
}

// rvscore.dat with the two special entries and n players of this week, by
// money from twice the weekly money down, so that the callers' saves land
// among them.
void fill_score_file (long n)
{
  using namespace std::chrono;
  const time_t now = time (nullptr);
  tm local {};
  localtime_r (&now, &local);
  const year_month_day ymd {year {local.tm_year + 1900}, month {unsigned (local.tm_mon + 1)},
                            day {unsigned (local.tm_mday)}};
  const long day_number = (sys_days {ymd} - sys_days {year {1} / January / 1}).count ();
  const int16_t week = static_cast<int16_t> (static_cast<uint16_t> (day_number / 7));
  char date[16];
  std::snprintf (date, sizeof date, "%02u-%02u-%02d", unsigned (ymd.month ()), unsigned (ymd.day ()),
                 int (ymd.year ()) % 100);
  std::string bytes = record_bytes (0, "10-10-92", "No One", 0) + record_bytes (0, "10-10-92", "No One", 0);
  bytes.reserve (static_cast<std::size_t> (n + 2) * 63);
  for (long i = 0; i < n; ++i) {
    char name[24];
    std::snprintf (name, sizeof name, "FILLER %07ld", i);
    bytes += record_bytes (week, date, name, static_cast<int32_t> (2 * money - (2 * money * i) / n));
  }
  std::ofstream (dir + "/rvscore.dat", std::ios::binary) << bytes;
}

// Milliseconds of one whole-file rewrite of rvscore.dat as the door's floor:
// read it, write it to a temporary file beside it, sync, rename over it.
double whole_file_floor_ms ()
{
  const auto start = clock_type::now ();
  const std::string bytes = read_file (dir + "/rvscore.dat");
  const std::string temp = dir + "/.rvscore.dat.floor";
  int fd = open (temp.c_str (), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::size_t done = 0;
  while (fd >= 0 && done < bytes.size ()) {
    ssize_t n = write (fd, bytes.data () + done, bytes.size () - done);
    if (n <= 0)
      break;
    done += static_cast<std::size_t> (n);
  }
  if (fd < 0 || done != bytes.size () || fsync (fd) != 0 || close (fd) != 0
      || rename (temp.c_str (), (dir + "/rvscore.dat").c_str ()) != 0) {
    std::fprintf (stderr, "bench: cannot rewrite rvscore.dat\n");
    std::exit (1);
  }
  return std::chrono::duration<double, std::milli> (clock_type::now () - start).count ();
}

void write_control_files (int nodes)
{
  for (int n = 1; n <= nodes; ++n)
    std::ofstream (dir + "/ROLVAN" + std::to_string (n) + ".CTL", std::ios::binary)
        << "BBSNAME Bench BBS\r\nBBSTYPE DOOR32\r\nBBSPATH NODE" << n << "\\\r\nTURNS " << turns
        << "\r\nMONEY " << money << "\r\nANSBUL slots.ans\r\nASCBUL slots.asc\r\nMULTINODE\r\n";
}

// --players: rounds of every node's caller saving at once over n players.
int run_players (const std::string &top, long n, int rounds, int nodes)
{
  write_control_files (nodes);
  fill_score_file (n);
  // The floor three times before the rounds and three times after them.
  std::vector<double> floors;
  for (int i = 0; i < 3; ++i)
    floors.push_back (whole_file_floor_ms ());

  for (int round = 0; round < rounds; ++round) {
    std::barrier<> together (nodes);
    std::vector<std::thread> threads;
    for (int node = 1; node <= nodes; ++node)
      threads.emplace_back ([node, &together] {
        std::mt19937 random (static_cast<unsigned> (node * 7919 + time (nullptr)));
        visit (node, random, &together);
      });
    for (std::thread &t : threads)
      t.join ();
  }
  // The next caller's load takes the lock and folds in what waits.
  {
    call c (1, "Last Caller");
    bool through = c.wait_for ({"Press ENTER"}) == 0;
    c.type ("\r");
    through = through && c.wait_for ({"Please enter your selection:"}) == 0;
    c.type ("q");
    through = through && c.wait_for ({"[Y/n]?"}) == 0;
    c.type ("n");
    through = through && c.wait_for ({"View Weekly Top Winners [Y/n]?"}) == 0;
    c.type ("n");
    through = through && c.wait_for ({"Press ENTER to return to"}) == 0;
    c.type ("\r");
    c.finish ();
    if (!through)
      std::fprintf (stderr, "FAULT: the last caller did not get through\n");
  }

  for (int i = 0; i < 3; ++i)
    floors.push_back (whole_file_floor_ms ());
  std::sort (floors.begin (), floors.end ());
  const double floor_ms = (floors[2] + floors[3]) / 2;

  std::size_t entry_count = 0;
  int faults = check_files (entry_count);
  if (entry_count != static_cast<std::size_t> (n) + static_cast<std::size_t> (nodes))
    std::fprintf (stderr, "FAULT: %zu players in rvscore.dat, not %ld\n", entry_count, n + nodes), ++faults;
  std::size_t pending = 0;
  if (fs::is_directory (dir + "/rvpending.d"))
    for (const auto &e : fs::directory_iterator (dir + "/rvpending.d"))
      pending += e.is_regular_file ();
  std::vector<long> holds, rewrites;
  read_holds (top + "/holds.txt", holds, rewrites);
  const int saves = rounds * nodes;
  std::printf ("%ld players, %d nodes, %d rounds of saves at once: %d of %d visits saved, %d lost;"
               " %d loads checked, %d lost; %zu pending saves left; %d faults\n",
               n, nodes, rounds, visits.load (), saves, saves - visits.load (), checked.load (), lost.load (),
               pending, faults);
  std::printf ("whole-file floor of rvscore.dat (%.1f MB: read, write, fsync, rename): median %.1f ms of 6 (%.1f to %.1f)\n",
               static_cast<double> (n + 2) * 63 / 1e6, floor_ms, floors.front (), floors.back ());
  if (!rewrites.empty ()) {
    const double median = rewrites[rewrites.size () / 2] / 1000.0, most = rewrites.back () / 1000.0;
    std::printf ("holds that rewrote rvscore.dat: %zu of %zu; to the rename: median %.1f ms (%.2fx), maximum %.1f ms (%.2fx)\n",
                 rewrites.size (), holds.size (), median, median / floor_ms, most, most / floor_ms);
    std::printf ("each:");
    for (long us : rewrites)
      std::printf (" %.0f", us / 1000.0);
    std::printf (" ms\n");
  }
  const bool good = faults == 0 && lost == 0 && visits == saves && pending == 0;
  if (good)
    bench_remove_directory (top);
  else
    std::printf ("kept %s\n", top.c_str ());
  return good ? 0 : 1;
}

}  // namespace

int main (int argc, char **argv)
{
  std::signal (SIGPIPE, SIG_IGN);
  const std::string top = bench_temporary_directory ("multinode");
  dir = top + "/door";
  fs::create_directories (dir);
  if (argc > 2 && std::string (argv[1]) == "--players")
    return run_players (top, std::atol (argv[2]), argc > 3 ? std::atoi (argv[3]) : 3,
                        argc > 4 ? std::atoi (argv[4]) : 20);

  const int seconds = argc > 1 ? std::atoi (argv[1]) : 60;
  const int nodes = argc > 2 ? std::atoi (argv[2]) : 20;
  write_control_files (nodes);

  std::vector<std::thread> threads;
  for (int n = 1; n <= nodes; ++n)
    threads.emplace_back ([n] {
      std::mt19937 random (static_cast<unsigned> (n * 7919 + time (nullptr)));
      while (!stopping)
        visit (n, random);
    });
  std::this_thread::sleep_for (std::chrono::seconds (seconds));
  stopping = true;
  for (std::thread &t : threads)
    t.join ();

  std::size_t entry_count = 0;
  const int faults = check_files (entry_count);
  std::vector<long> holds, rewrites;
  read_holds (top + "/holds.txt", holds, rewrites);
  std::printf ("%d nodes, %d s: %d visits saved, %d callers kept out (same player), %d kills\n", nodes, seconds,
               visits.load (), refused.load (), kills.load ());
  std::printf ("%d loads checked against the last visit: %d lost saves; %zu players in rvscore.dat; %d faults\n",
               checked.load (), lost.load (), entry_count, faults);
  if (!holds.empty ())
    std::printf ("data lock holds: %zu, median %.2f ms, maximum %.2f ms\n", holds.size (),
                 holds[holds.size () / 2] / 1000.0, holds.back () / 1000.0);
  if (faults == 0 && lost == 0)
    bench_remove_directory (top);
  else
    std::printf ("kept %s\n", top.c_str ());
  return faults == 0 && lost == 0 ? 0 : 1;
}
