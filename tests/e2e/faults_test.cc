// Faults a door meets when it runs unattended, end to end: callers who hang
// up at random moments (at the title, in the menu's key wait, while typing a
// bet, during the spin, during the save, in the middle of a long output, at
// the quit questions), on
// both serial drivers and on pseudo-terminal, stdio and socket lines; SIGTERM
// and SIGHUP at the same moments; SIGKILL at those moments and during the
// week's roll-over, each followed by the next caller; callers flooding the
// line with random bytes and telnet commands; and a disk that fills up during
// a save.
//
// After every session: the exit code, the in-use flag gone, the player's
// record as the sysop's screen last showed it (when the player had played),
// and no process left behind. Random choices come from a seed printed in the
// output (ROLVAN_FAULT_SEED repeats a run); ROLVAN_FAULT_RUNS sets the number
// of random sessions per test (ROLVAN_KILL_RUNS those with SIGKILL),
// ROLVAN_FLOOD_SECONDS the length of the raw flood and ROLVAN_FLOOD_BYTES the
// size of the telnet flood.
#include "tests/e2e/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {
namespace {

long env_number (const char *name, long fallback)
{
  const char *v = getenv (name);
  if (v == nullptr || *v == '\0')
    return fallback;
  return std::strtol (v, nullptr, 10);
}

// The seed of this run's random choices, printed once.
uint32_t fault_seed ()
{
  static const uint32_t seed = [] {
    long s = env_number ("ROLVAN_FAULT_SEED", -1);
    uint32_t v = s >= 0 ? static_cast<uint32_t> (s) : std::random_device {}();
    std::cout << "fault seed: " << v << " (ROLVAN_FAULT_SEED=" << v << " repeats it)\n";
    return v;
  }();
  return seed;
}

// Random sessions per test: a few in CI, hundreds in bench/faults.sh.
int fault_runs ()
{
  return static_cast<int> (std::max (1L, env_number ("ROLVAN_FAULT_RUNS", 7)));
}

// Random sessions that end in SIGKILL: a few in CI, a thousand in bench/faults.sh.
int kill_runs ()
{
  return static_cast<int> (std::max (1L, env_number ("ROLVAN_KILL_RUNS", fault_runs ())));
}

// --- The player file ---------------------------------------------------------

// Deadline of the waits: generous, a loaded machine may stall for seconds.
constexpr double patient = 30;

constexpr std::size_t record_size = 63;

struct record_t {
  int week = 0;
  std::string date;
  int32_t won = 0, lost = 0;
  int turns = 0;
  std::string name;
  int32_t money = 0;
};

std::string encode (const record_t &r)
{
  std::string b;
  auto i16 = [&] (int v) {
    b += static_cast<char> (v & 255);
    b += static_cast<char> ((v >> 8) & 255);
  };
  auto i32 = [&] (int32_t v) {
    for (int k = 0; k < 4; k++)
      b += static_cast<char> ((static_cast<uint32_t> (v) >> (8 * k)) & 255);
  };
  auto str = [&] (const std::string &t, std::size_t cap) {
    b += static_cast<char> (t.size ());
    b += t;
    b += std::string (cap - t.size (), '\0');
  };
  i16 (r.week);
  str (r.date, 10);
  i32 (r.won);
  i32 (r.lost);
  i16 (r.turns);
  str (r.name, 35);
  i32 (r.money);
  return b;
}

record_t decode (std::string_view b)
{
  auto u8 = [&] (std::size_t at) { return static_cast<uint8_t> (b[at]); };
  auto i16 = [&] (std::size_t at) { return static_cast<int16_t> (u8 (at) | (u8 (at + 1) << 8)); };
  auto i32 = [&] (std::size_t at) {
    return static_cast<int32_t> (u8 (at) | (u8 (at + 1) << 8) | (u8 (at + 2) << 16)
                                 | (static_cast<uint32_t> (u8 (at + 3)) << 24));
  };
  auto str = [&] (std::size_t at, std::size_t cap) {
    return std::string (b.substr (at + 1, std::min<std::size_t> (u8 (at), cap)));
  };
  record_t r;
  r.week = i16 (0);
  r.date = str (2, 10);
  r.won = i32 (13);
  r.lost = i32 (17);
  r.turns = i16 (21);
  r.name = str (23, 35);
  r.money = i32 (59);
  return r;
}

std::vector<record_t> records_of (const std::string &bytes)
{
  std::vector<record_t> out;
  for (std::size_t at = 0; at + record_size <= bytes.size (); at += record_size)
    out.push_back (decode (std::string_view (bytes).substr (at, record_size)));
  return out;
}

const char *const player = "MARY SMITH";

// rvscore.dat of an earlier week: the two top scores and three players.
std::string starting_scores ()
{
  std::string s = encode ({0, "10-10-92", 0, 0, 0, "No One", 0})
                  + encode ({0, "10-10-92", 0, 0, 0, "No One", 0});
  const char *names[] = {"ALICE BROWN", "BOB GREEN", "CAROL WHITE"};
  for (int i = 0; i < 3; i++)
    s += encode ({1000, "12-01-26", 100, 200, 5, names[i], 900000 - i * 1000});
  return s;
}

// The places where text occurs in bytes.
std::size_t occurrences (const std::string &bytes, const std::string &text)
{
  std::size_t n = 0;
  for (std::size_t at = bytes.find (text); at != std::string::npos; at = bytes.find (text, at + 1))
    n++;
  return n;
}

// --- The door's set-up -------------------------------------------------------

enum class driver_t { fossil, internal };
const char *name_of (driver_t d) { return d == driver_t::fossil ? "FOSSIL" : "INTERNAL"; }
const char *name_of (line_t l)
{
  switch (l) {
  case line_t::pty: return "pty";
  case line_t::stdio: return "stdio";
  case line_t::socket: return "socket";
  default: return "none";
  }
}

std::string control_file (driver_t d, const std::string &extra = "")
{
  return std::string ("SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\n"
                      "BBSTYPE RBBS\r\nTURNS 20\r\nMONEY 500000\r\nCOLOR1\r\n")
         + (d == driver_t::internal ? "INTERNAL\r\n" : "") + extra;
}

// A caller on COM1 with ANSI colour and an hour to play.
const char *const dorinfo =
    "Rolvan Demo BBS\r\nDANA\r\nWHITLOCK\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\n"
    "MARY\r\nSMITH\r\nSpringfield\r\n1\r\n10\r\n60\r\n";

// Instructions long enough that a hang-up can come in the middle of them.
constexpr int instruction_lines = 3000;
std::string long_instructions ()
{
  std::string s;
  char line[64];
  for (int i = 0; i < instruction_lines; i++) {
    std::snprintf (line, sizeof line, "\x1b[1;3%dmInstructions line %04d\r\n", 1 + i % 7, i);
    s += line;
  }
  return s;
}

// --- What the sysop's screen last showed --------------------------------------

struct shown_t {
  int turns_left;
  int32_t money;
  bool operator== (const shown_t &) const = default;
};

std::ostream &operator<< (std::ostream &o, const shown_t &s)
{
  return o << s.turns_left << " turns, $" << s.money;
}

std::optional<int32_t> money_of (const std::string &text)
{
  static const std::regex money ("^\\s*\\$?\\s*([0-9][0-9,]*)\\s*$");
  std::smatch m;
  if (!std::regex_match (text, m, money))
    return std::nullopt;
  std::string digits;
  for (char c : m[1].str ())
    if (c != ',')
      digits += c;
  return static_cast<int32_t> (std::stol (digits));
}

// The turns and money a screen shows: the main menu's line, or the play
// screen's panel; nothing for a screen in the middle of being drawn. Rows are
// found by their text: the farewell may have scrolled the screen.
std::optional<shown_t> shown_on (const screen_t &s)
{
  static const std::regex menu ("You have (\\d+) turns left today and \\$([0-9,]+)");
  static const std::regex turn ("Turn (\\d+) of (\\d+)");
  std::smatch m;
  std::optional<int> turns;
  std::optional<int32_t> money;
  for (int r = 1; r <= s.rows; r++) {
    std::string row = s.row_text (r);
    if (std::regex_search (row, m, menu)) {
      if (auto menu_money = money_of ("$" + m[2].str ()))
        return shown_t {std::stoi (m[1].str ()), *menu_money};
    }
    if (std::regex_search (row, m, turn))
      turns = std::stoi (m[2].str ()) - std::stoi (m[1].str ()) + 1;
    else if (row.find ("No Turns Left!") != std::string::npos
             || row.find ("Your Broke !!!") != std::string::npos)
      turns = 0;
    if (row.find ("Your BankRoll:") != std::string::npos && r < s.rows)
      money = money_of (s.text_at (r + 1, 58, 23));
  }
  if (!turns || !money)
    return std::nullopt;
  return shown_t {*turns, *money};
}

// The last turns and money shown: of the console's last panel and the
// caller's, the one that came later (each since it first showed, as a panel
// stays while text is written over it). Either side can miss the other's
// last: the console skips screens it had no time for, as under a flood; the
// caller's line takes nothing after a hang-up or a signal.
std::optional<shown_t> last_shown (const program_t &door)
{
  struct panel_t {
    std::optional<shown_t> shown;
    std::chrono::steady_clock::time_point since;
  };
  auto last_on = [&door] (side_t side) {
    panel_t p;
    auto h = door.history (side);
    for (auto s = h.rbegin (); s != h.rend (); ++s) {
      auto v = shown_on (*s);
      if (!v)
        continue;
      if (p.shown && !(*v == *p.shown))
        break;
      p.shown = v;
      p.since = s->at;
    }
    return p;
  };
  const panel_t on_caller = last_on (caller), on_console = last_on (console);
  if (on_console.shown && (!on_caller.shown || on_console.since > on_caller.since))
    return on_console.shown;
  return on_caller.shown;
}

// --- After a session ---------------------------------------------------------

// A file of /proc, empty when it cannot be read: the process may end as it
// is read, and a stream would throw then.
std::string read_proc (const std::string &path)
{
  std::string text;
  int fd = ::open (path.c_str (), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return text;
  char buf[4096];
  for (ssize_t n; (n = ::read (fd, buf, sizeof buf)) > 0;)
    text.append (buf, static_cast<std::size_t> (n));
  ::close (fd);
  return text;
}

// Processes in the door's session (it is a session leader) or in its directory.
std::vector<int> processes_left (int session, const std::string &dir)
{
  std::vector<int> left;
  DIR *d = opendir ("/proc");
  if (d == nullptr)
    return left;
  while (dirent *e = readdir (d)) {
    int pid = std::atoi (e->d_name);
    if (pid <= 0 || pid == getpid ())
      continue;
    std::string base = std::string ("/proc/") + e->d_name;
    const std::string stat = read_proc (base + "/stat");
    std::size_t close = stat.rfind (')');
    bool in_session = false;
    if (close != std::string::npos) {
      std::istringstream rest (stat.substr (close + 2));
      std::string state;
      int ppid = 0, pgrp = 0, sid = 0;
      rest >> state >> ppid >> pgrp >> sid;
      in_session = sid == session && state != "Z";
    }
    char cwd[4096];
    ssize_t n = readlink ((base + "/cwd").c_str (), cwd, sizeof cwd - 1);
    bool in_dir = n > 0 && std::string (cwd, n) == dir;
    if (in_session || in_dir)
      left.push_back (pid);
  }
  closedir (d);
  return left;
}

// Where each thread of a process waits, for failure messages.
std::string threads_of (int pid)
{
  std::string out;
  std::string base = "/proc/" + std::to_string (pid) + "/task";
  DIR *d = opendir (base.c_str ());
  if (d == nullptr)
    return "none\n";
  while (dirent *e = readdir (d)) {
    if (e->d_name[0] == '.')
      continue;
    std::string wchan = read_proc (base + "/" + e->d_name + "/wchan");
    std::string stat = read_proc (base + "/" + e->d_name + "/stat");
    out += std::string (e->d_name) + " " + wchan.substr (0, wchan.find ('\n')) + " "
           + stat.substr (0, std::min<std::size_t> (60, stat.find ('\n'))) + "\n";
  }
  closedir (d);
  return out;
}

// The memory the door uses now (VmRSS) and at most so far (VmHWM), in kB.
struct memory_t {
  long rss = 0, hwm = 0;
};
std::optional<memory_t> memory_of (int pid)
{
  std::istringstream st (read_proc ("/proc/" + std::to_string (pid) + "/status"));
  std::string line;
  memory_t m;
  bool any = false;
  while (std::getline (st, line)) {
    if (line.rfind ("VmRSS:", 0) == 0) {
      m.rss = std::atol (line.c_str () + 6);
      any = true;
    } else if (line.rfind ("VmHWM:", 0) == 0) {
      m.hwm = std::atol (line.c_str () + 6);
    }
  }
  if (!any)
    return std::nullopt;
  return m;
}

// --- One session --------------------------------------------------------------

// Where in the game the fault strikes.
enum class moment_t { title, menu_wait, bet_typing, spin, save, output, quit_questions, rollover };
constexpr moment_t moments[] = {moment_t::title, moment_t::menu_wait, moment_t::bet_typing,
                                moment_t::spin, moment_t::save, moment_t::output,
                                moment_t::quit_questions};
// SIGKILL also strikes as the player's entry is loaded and the week turns.
constexpr moment_t kill_moments[] = {moment_t::title, moment_t::menu_wait, moment_t::bet_typing,
                                     moment_t::spin, moment_t::save, moment_t::output,
                                     moment_t::quit_questions, moment_t::rollover};
const char *name_of (moment_t m)
{
  switch (m) {
  case moment_t::title: return "title";
  case moment_t::menu_wait: return "menu key wait";
  case moment_t::bet_typing: return "typing a bet";
  case moment_t::spin: return "spin";
  case moment_t::save: return "save";
  case moment_t::output: return "long output";
  case moment_t::quit_questions: return "quit questions";
  case moment_t::rollover: return "roll-over";
  }
  return "?";
}
bool plays (moment_t m)
{
  return m != moment_t::title && m != moment_t::menu_wait && m != moment_t::rollover;
}

// How the call ends: the caller hangs up, or the door gets a signal.
enum class fault_t { hang_up, sigterm, sighup, sigkill };
const char *name_of (fault_t f)
{
  switch (f) {
  case fault_t::hang_up: return "hang-up";
  case fault_t::sigterm: return "SIGTERM";
  case fault_t::sighup: return "SIGHUP";
  case fault_t::sigkill: return "SIGKILL";
  }
  return "?";
}

struct session_t {
  driver_t driver;
  line_t line;
  bool telnet;     // a socket line that speaks telnet
  moment_t moment;
  fault_t fault;
  int delay_us;    // after reaching the moment
  int spins;       // spins before the moment (for the moments that play)
  int output_line; // for the long output: the line the fault waits for
};

std::string describe (const session_t &s)
{
  std::ostringstream o;
  o << name_of (s.fault) << " at " << name_of (s.moment) << " (+" << s.delay_us << " us, "
    << s.spins << " spins), " << name_of (s.driver) << " driver, " << name_of (s.line)
    << (s.telnet ? " telnet" : "") << " line";
  return o.str ();
}

// The outcome of one session, for the summary.
struct outcome_t {
  bool exit_ok = false, flag_removed = false, record_ok = false, no_process = false;
  bool ok () const { return exit_ok && flag_removed && record_ok && no_process; }
};

// Tallies of the random sessions of one test, printed at its end.
struct tally_t {
  std::map<std::string, std::array<int, 2>> by_kind;  // ok, failed
  int runs = 0, ok = 0, exit_ok = 0, flag_removed = 0, record_ok = 0, no_process = 0,
      played = 0;

  void add (const session_t &s, const outcome_t &o)
  {
    runs++;
    ok += o.ok ();
    exit_ok += o.exit_ok;
    flag_removed += o.flag_removed;
    record_ok += o.record_ok;
    no_process += o.no_process;
    played += plays (s.moment);
    std::string kind = std::string (name_of (s.fault)) + " / " + name_of (s.moment);
    by_kind[kind][o.ok () ? 0 : 1]++;
  }

  void print (const char *what) const
  {
    std::cout << what << ": " << runs << " sessions, " << ok << " ended as they should ("
              << exit_ok << " with code 0 after the farewell, " << flag_removed << " in-use flag removed, "
              << record_ok << " player file as shown (" << played << " had played), "
              << no_process << " without a process left)\n";
    for (const auto &[kind, n] : by_kind)
      std::cout << "  " << kind << ": " << n[0] << " ok, " << n[1] << " failed\n";
  }
};

class faults : public ::testing::Test {
 protected:
  std::mt19937 random {fault_seed () + static_cast<uint32_t> (std::hash<std::string> {}(
                           ::testing::UnitTest::GetInstance ()->current_test_info ()->name ()))};

  int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }

  session_t random_session (int run, std::vector<fault_t> faults_of_test)
  {
    session_t s;
    s.moment = faults_of_test == std::vector<fault_t> {fault_t::sigkill}
                   ? kill_moments[run % std::size (kill_moments)]
                   : moments[run % std::size (moments)];
    s.driver = pick (0, 1) ? driver_t::internal : driver_t::fossil;
    const line_t lines[] = {line_t::pty, line_t::stdio, line_t::socket};
    s.line = lines[pick (0, 2)];
    s.telnet = s.line == line_t::socket && pick (0, 1);
    s.fault = faults_of_test[pick (0, static_cast<int> (faults_of_test.size ()) - 1)];
    // The spin is output alone, a matter of microseconds on these lines; the
    // save follows the two keys of "0" and ENTER, 20 ms each.
    s.delay_us = s.moment == moment_t::spin       ? pick (0, 2000)
                 : s.moment == moment_t::save     ? pick (25000, 70000)
                 : s.moment == moment_t::rollover ? pick (0, 30000)
                                                  : pick (0, 200000);
    s.spins = pick (0, 2);
    s.output_line = pick (0, instruction_lines - 1);
    return s;
  }

  // Starts the door in dir for one caller.
  std::unique_ptr<program_t> start (const temp_dir_t &dir, line_t l, bool telnet = false)
  {
    launch_t how;
    how.args = {"1"};
    how.line = l;
    if (telnet)
      how.line_suffix = ",telnet";
    return std::make_unique<program_t> (dir, how);
  }

  // Goes from the title to the bet prompt of the play screen.
  void to_bet_prompt (program_t &door)
  {
    ASSERT_TRUE (door.wait_for_text (caller, "Press ENTER", patient)) << door.dump (caller);
    door.type (caller, "\r");
    ASSERT_TRUE (door.wait_for_text (caller, "Please enter your selection:", patient)) << door.dump (caller);
    door.type (caller, "P");
    // A new player is greeted with the week's money first.
    ASSERT_TRUE (door.wait_for (caller, [] (const screen_t &s) {
      return s.contains ("Play carefully") || s.contains ("Your Bet (0=Quit):");
    }, patient)) << door.dump (caller);
    if (door.screen (caller).contains ("Play carefully"))
      door.type (caller, "\r");
    ASSERT_TRUE (door.wait_for_text (caller, "Your Bet (0=Quit):", patient)) << door.dump (caller);
  }

  // One spin of 1000 from the bet prompt, back at the prompt.
  void spin (program_t &door, int turn)
  {
    door.type (caller, "1000\r");
    ASSERT_TRUE (door.wait_for_text (console, "Turn " + std::to_string (turn + 1) + " of", patient))
        << door.dump (console);
  }

  // Takes the door to the session's moment (the fault is the caller's to make).
  void reach (program_t &door, const session_t &s)
  {
    if (s.moment == moment_t::title) {
      ASSERT_TRUE (door.wait_for_text (caller, "Press ENTER", patient)) << door.dump (caller);
      return;
    }
    if (s.moment == moment_t::menu_wait || s.moment == moment_t::rollover) {
      ASSERT_TRUE (door.wait_for_text (caller, "Press ENTER", patient)) << door.dump (caller);
      door.type (caller, "\r");
      ASSERT_TRUE (door.wait_for_text (caller, "Please enter your selection:", patient))
          << door.dump (caller);
      // The player's entry of an earlier week: P turns the week.
      if (s.moment == moment_t::rollover)
        door.type (caller, "P");
      return;
    }
    ASSERT_NO_FATAL_FAILURE (to_bet_prompt (door));
    for (int i = 0; i < s.spins; i++)
      ASSERT_NO_FATAL_FAILURE (spin (door, i + 1));
    switch (s.moment) {
    case moment_t::bet_typing: door.type (caller, "12"); break;
    case moment_t::spin: {
      // The lever is pulled as the spin starts: the fault follows at once.
      door.type (caller, "1000\r");
      const std::size_t pulls = static_cast<std::size_t> (s.spins) + 1;
      auto until = std::chrono::steady_clock::now () + std::chrono::seconds (static_cast<int> (patient));
      while (occurrences (door.caller_bytes (), "\x1b[8;65f") < pulls
             && std::chrono::steady_clock::now () < until)
        std::this_thread::sleep_for (std::chrono::microseconds (200));
      ASSERT_GE (occurrences (door.caller_bytes (), "\x1b[8;65f"), pulls) << door.dump (caller);
      break;
    }
    case moment_t::save: door.type (caller, "0\r"); break;
    case moment_t::quit_questions:
      door.type (caller, "0\r");
      ASSERT_TRUE (door.wait_for_text (caller, "Please enter your selection:", patient))
          << door.dump (caller);
      door.type (caller, "Q");
      ASSERT_TRUE (door.wait_for_text (caller, "View Top Scores for this week [Y/n]?", patient))
          << door.dump (caller);
      break;
    case moment_t::output: {
      door.type (caller, "I\r");
      char mark[32];
      std::snprintf (mark, sizeof mark, "line %04d", s.output_line);
      ASSERT_TRUE (door.wait_for_bytes (mark, patient)) << door.dump (caller);
      break;
    }
    default: break;
    }
  }

  // The door directory of a session: the node's files and the player file.
  void write_session_files (const temp_dir_t &dir, const session_t &s)
  {
    dir.write ("ROLVAN1.CTL", control_file (s.driver));
    dir.write ("DORINFO1.DEF", dorinfo);
    dir.write ("rvscore.dat", starting_scores ());
    if (s.moment == moment_t::output)
      dir.write ("slotsh.ANS", long_instructions ());
  }

  // Runs one session with a fault and checks how it ended.
  outcome_t run_session (const session_t &s)
  {
    SCOPED_TRACE (describe (s));
    outcome_t out;
    temp_dir_t dir;
    write_session_files (dir, s);
    const std::string scores_before = starting_scores ();

    auto door = start (dir, s.line, s.telnet);
    const int pid = door->pid ();
    reach (*door, s);
    if (::testing::Test::HasFatalFailure ()) {
      ADD_FAILURE () << "the session did not reach its moment\n" << door->dump (console)
                     << "door threads: " << threads_of (pid);
      return out;
    }
    if (s.delay_us > 0)
      std::this_thread::sleep_for (std::chrono::microseconds (s.delay_us));
    switch (s.fault) {
    case fault_t::hang_up: door->hang_up (); break;
    case fault_t::sigterm: door->signal (SIGTERM); break;
    case fault_t::sighup: door->signal (SIGHUP); break;
    case fault_t::sigkill: door->signal (SIGKILL); break;
    }
    check_end (*door, dir, pid, plays (s.moment), scores_before, exit_t::code (0), out);
    // A signal counts as a lost carrier: the same farewell.
    bool farewell = door->seen (console, "User dropped carrier");
    EXPECT_TRUE (farewell) << door->dump (console);
    out.exit_ok = out.exit_ok && farewell;
    return out;
  }

  // The checks after every session.
  void check_end (program_t &door, const temp_dir_t &dir, int pid, bool played,
                  const std::string &scores_before, exit_t expected, outcome_t &out)
  {
    exit_t end = door.wait_exit (patient);
    out.exit_ok = end == expected;
    EXPECT_EQ (end, expected) << door.dump (console);
    out.flag_removed = !dir.exists ("rvinuse.flg");
    EXPECT_TRUE (out.flag_removed) << "rvinuse.flg left behind";
    std::string scores = dir.read ("rvscore.dat").value_or ("");
    if (played) {
      auto shown = last_shown (door);
      EXPECT_TRUE (shown.has_value ()) << "no money panel shown\n" << door.dump (console);
      auto recs = records_of (scores);
      // Records 1 and 2 are the top scores: the player's entry comes after them.
      auto mine = std::find_if (recs.begin () + std::min<std::size_t> (2, recs.size ()), recs.end (),
                                [] (const record_t &r) { return r.name == player; });
      bool found = mine != recs.end () && recs.size () >= 3;
      EXPECT_TRUE (found) << "the player has no record after playing";
      EXPECT_EQ (scores.size () % record_size, 0u);
      if (found && shown) {
        shown_t saved {mine->turns, mine->money};
        out.record_ok = saved == *shown;
        EXPECT_EQ (saved, *shown) << "the record saved against the last panel shown\n"
                                  << door.dump (console);
      }
    } else {
      out.record_ok = scores == scores_before;
      EXPECT_EQ (scores, scores_before) << "the player file changed without play";
    }
    auto left = processes_left (pid, dir.path ());
    out.no_process = left.empty () && end.ended;
    EXPECT_TRUE (left.empty ()) << "processes left: " << left.size () << ", first " << left[0];
  }

  // What the SIGKILL sessions found, for the summary.
  struct kill_tally_t {
    int runs = 0, damaged = 0, lost = 0, locked_out = 0, left = 0;
    std::map<std::string, std::array<int, 2>> by_kind;  // ok, failed
  };

  // A SIGKILL at the session's moment, then the next caller: the files are
  // whole, no player is lost, and the flag the killed door left keeps no one
  // out (the next caller plays at once, and takes the flag away at the end).
  void run_kill_session (const session_t &s, kill_tally_t &t)
  {
    SCOPED_TRACE (describe (s));
    temp_dir_t dir;
    write_session_files (dir, s);
    bool damaged = false, lost = false, locked_out = false, left = false;
    {
      auto door = start (dir, s.line, s.telnet);
      const int pid = door->pid ();
      reach (*door, s);
      if (::testing::Test::HasFatalFailure ()) {
        ADD_FAILURE () << "the session did not reach its moment\n" << door->dump (console);
        return;
      }
      if (s.delay_us > 0)
        std::this_thread::sleep_for (std::chrono::microseconds (s.delay_us));
      door->signal (SIGKILL);
      EXPECT_EQ (door->wait_exit (patient), exit_t::signal (SIGKILL)) << door->dump (console);
      left = !processes_left (pid, dir.path ()).empty ();
    }
    // Whole files: rvscore.dat of whole records and its two top scores, the
    // hall of fame of whole records when it is there.
    const std::string scores = dir.read ("rvscore.dat").value_or ("");
    const std::string hof = dir.read ("rvhof.dat").value_or ("");
    auto recs = records_of (scores);
    damaged = scores.size () % record_size != 0 || hof.size () % record_size != 0 || recs.size () < 3;
    EXPECT_FALSE (damaged) << scores.size () << " bytes of rvscore.dat, " << hof.size () << " of rvhof.dat";
    // The old week's players stay until the week turns; then the new week holds the caller.
    auto has = [&] (const char *name) {
      return std::any_of (recs.begin (), recs.end (), [&] (const record_t &r) { return r.name == name; });
    };
    lost = !(has ("ALICE BROWN") && has ("BOB GREEN") && has ("CAROL WHITE")) && !has (player);
    EXPECT_FALSE (lost) << "rvscore.dat holds neither the old week's players nor the caller";

    // The next caller.
    {
      auto next = start (dir, s.line, s.telnet);
      const int pid = next->pid ();
      locked_out = !next->wait_for_text (caller, "Press ENTER", patient);
      EXPECT_FALSE (locked_out) << next->dump (console);
      EXPECT_FALSE (next->seen (caller, "is being used by")) << next->dump (caller);
      locked_out = locked_out || next->seen (caller, "is being used by");
      next->type (caller, "\r");
      EXPECT_TRUE (next->wait_for_text (caller, "Please enter your selection:", patient)) << next->dump (caller);
      next->hang_up ();
      EXPECT_EQ (next->wait_exit (patient), exit_t::code (0)) << next->dump (console);
      EXPECT_FALSE (dir.exists ("rvinuse.flg")) << "the next caller's flag left behind";
      locked_out = locked_out || dir.exists ("rvinuse.flg");
      left = left || !processes_left (pid, dir.path ()).empty ();
    }
    EXPECT_FALSE (left) << "processes left";
    t.runs++;
    t.damaged += damaged;
    t.lost += lost;
    t.locked_out += locked_out;
    t.left += left;
    bool ok = !(damaged || lost || locked_out || left || HasFailure ());
    t.by_kind[std::string (name_of (s.fault)) + " / " + name_of (s.moment)][ok ? 0 : 1]++;
  }

  void run_random (const char *what, std::vector<fault_t> faults_of_test)
  {
    tally_t tally;
    for (int run = 0; run < fault_runs (); run++) {
      session_t s = random_session (run, faults_of_test);
      outcome_t o = run_session (s);
      tally.add (s, o);
      if (!o.ok ())
        std::cout << "FAILED session " << run << ": " << describe (s) << "\n";
    }
    tally.print (what);
  }
};

// --- Floods -------------------------------------------------------------------

// Keys and sequences a terminal may send, and noise: every byte value, ESC
// sequences (cursor keys, function keys, unfinished ones), telnet commands.
std::string random_keys (std::mt19937 &random, std::size_t n)
{
  static const char *const sequences[] = {
    "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[2A", "\x1b[Z", "\x1bOP", "\x1b[1;5D",
    "\x1bx", "\x1b", "\x1b[", "\x1b[9", "\xff\xfb\x01", "\xff\xfd\x03", "\xff\xff",
    "\xff\xfa\x18\x01\xff\xf0", "\r\n", "\r", "\r\0", "\x1b" "h", "\x1b" "c", "\x1b" "d",
  };
  std::string out;
  // Every byte value at least once, in random order.
  std::string all (256, '\0');
  for (int i = 0; i < 256; i++)
    all[i] = static_cast<char> (i);
  std::shuffle (all.begin (), all.end (), random);
  out += all;
  std::uniform_int_distribution<int> byte (0, 255), which (0, static_cast<int> (std::size (sequences)) - 1);
  while (out.size () < n) {
    if (byte (random) < 32)
      out += sequences[which (random)];
    else
      out += static_cast<char> (byte (random));
  }
  out.resize (n);
  return out;
}

// A telnet caller's flood: mostly protocol (subnegotiations carrying every
// byte value, option requests, commands), with a few keys among it.
std::string telnet_flood (std::mt19937 &random, std::size_t n, std::size_t &keys)
{
  std::string out;
  std::uniform_int_distribution<int> byte (0, 255), kind (0, 9), length (1, 16384);
  while (out.size () < n) {
    switch (kind (random)) {
    case 0: case 1: case 2: case 3: case 4: {  // IAC SB option payload IAC SE
      out += "\xff\xfa";
      out += static_cast<char> (byte (random));
      for (int i = length (random); i > 0; i--) {
        char c = static_cast<char> (byte (random));
        out += c;
        if (c == '\xff')
          out += '\xff';
      }
      out += "\xff\xf0";
      break;
    }
    case 5: case 6: {  // IAC WILL, WONT, DO, DONT option
      out += '\xff';
      out += static_cast<char> (251 + byte (random) % 4);
      out += static_cast<char> (byte (random));
      break;
    }
    case 7: {  // IAC and a command without option (NOP, AYT, BRK, GA ...)
      out += '\xff';
      out += static_cast<char> (241 + byte (random) % 9);
      break;
    }
    case 8: {  // a key or two, now and then
      if (byte (random) < 8) {
        std::string k = random_keys (random, 257 + byte (random) % 4).substr (256);
        keys += k.size ();
        out += k;
      }
      break;
    }
    default: out += "\xff\xf1\r\0\r\n"; keys += 2; break;
    }
  }
  return out;
}

// The status line's minutes left (row 25), -1 when it shows none.
int status_minutes (const screen_t &s)
{
  if (s.row_text (25).rfind (player, 0) != 0)
    return -1;
  std::string t = s.text_at (25, 70, 8);
  std::size_t colon = t.find (':');
  if (colon == std::string::npos || colon == 0)
    return -1;
  return std::atoi (t.c_str ());
}

// Texts only the sysop's keys bring up.
const char *const sysop_screens[] = {
  "Chat mode enabled", "Hot-Key Help", "Sysop dropping to Dos", "Sysop using system",
  "Current System Information",
};

struct flood_totals_t {
  std::size_t offered = 0, accepted = 0;
  long max_rss = 0, max_hwm = 0;
  int sessions = 0, ended_by_game = 0, hung_up = 0;
};

class floods : public faults {
 protected:
  // One flooded session: once the title is up, the caller sends the stream as
  // fast as the line takes it, for at most `seconds`; the game then goes on
  // with what it has read for `settle` seconds and, if it still runs, the
  // caller hangs up. Checks the ordinary end, the memory and that no sysop
  // function ran.
  void flood_session (line_t l, driver_t d, const std::string &suffix, const std::string &stream,
                      double seconds, double settle, flood_totals_t &t)
  {
    SCOPED_TRACE (std::string ("flood on a ") + name_of (l) + suffix + " line, " + name_of (d)
                  + " driver");
    temp_dir_t dir;
    dir.write ("ROLVAN1.CTL", control_file (d));
    dir.write ("DORINFO1.DEF", dorinfo);
    dir.write ("rvscore.dat", starting_scores ());
    // The sysop's shell would leave this mark.
    dir.write ("shell.sh", "#!/bin/sh\necho ran > " + dir.path ("SHELL-RAN") + "\n");
    chmod (dir.path ("shell.sh").c_str (), 0755);
    launch_t how;
    how.args = {"1"};
    how.line = l;
    how.line_suffix = suffix;
    how.env = {{"COMSPEC", dir.path ("shell.sh")}, {"SHELL", dir.path ("shell.sh")}};
    program_t door (dir, how);
    const int pid = door.pid ();
    ASSERT_TRUE (door.wait_for_text (caller, "Press ENTER", patient)) << door.dump (caller);
    auto started = std::chrono::steady_clock::now ();
    auto elapsed = [&] {
      return std::chrono::duration<double> (std::chrono::steady_clock::now () - started).count ();
    };
    std::size_t at = 0;
    while (at < stream.size () && door.running () && elapsed () < seconds) {
      at += door.offer (caller, std::string_view (stream).substr (at), 0.1);
      if (auto m = memory_of (pid)) {
        t.max_rss = std::max (t.max_rss, m->rss);
        t.max_hwm = std::max (t.max_hwm, m->hwm);
      }
    }
    auto sample = [&] {
      if (auto m = memory_of (pid)) {
        t.max_rss = std::max (t.max_rss, m->rss);
        t.max_hwm = std::max (t.max_hwm, m->hwm);
      }
    };
    for (auto end = elapsed () + settle; door.running () && elapsed () < end;) {
      std::this_thread::sleep_for (std::chrono::milliseconds (50));
      sample ();
    }
    t.offered += stream.size ();
    t.accepted += at;
    t.sessions++;
    sample ();
    EXPECT_LT (t.max_hwm, 8192) << "kB at most (VmHWM)";

    bool ended_by_game = !door.running ();
    if (ended_by_game) {
      t.ended_by_game++;
    } else {
      t.hung_up++;
      door.hang_up ();
    }
    // Whether the caller reached the machine: on the console, or in the
    // bytes the caller was sent (the console skips screens that came and
    // went while it drew).
    bool played = door.caller_bytes ().find ("(0=Quit): ") != std::string::npos;
    for (const auto &s : door.history (console))
      played = played || s.contains ("Your Bet (0=Quit):");
    outcome_t out;
    check_end (door, dir, pid, played, starting_scores (), exit_t::code (0), out);
    // The game's own ways out: the quit path's farewell, or the carrier's. A
    // game that quits by itself just as the caller hangs up shows the former.
    bool normal_end = door.seen (console, "Normal Termination of");
    bool carrier_end = door.seen (console, "User dropped carrier");
    EXPECT_TRUE (ended_by_game ? normal_end : (carrier_end || normal_end)) << door.dump (console);

    // Nothing the caller sent ran a sysop function or changed the time.
    EXPECT_FALSE (dir.exists ("SHELL-RAN"));
    auto h = door.history (console);
    std::size_t menu = 0;
    while (menu < h.size () && !h[menu].contains ("Please enter your selection:"))
      menu++;
    int minutes_now = static_cast<int> (elapsed () / 60);
    for (std::size_t i = 0; i < h.size (); i++) {
      for (const char *text : sysop_screens) {
        if (i > menu) {
          EXPECT_FALSE (h[i].contains (text)) << text << "\n" << door.dump (console);
        }
      }
      int m = status_minutes (h[i]);
      if (m >= 0) {
        EXPECT_LE (m, 60) << "time left grew";
        EXPECT_GE (m, 59 - minutes_now) << "time left shrank";
      }
    }
  }
};

// Every byte value, ESC sequences and telnet commands typed at a raw line, as
// fast as the line takes them, for ROLVAN_FLOOD_SECONDS (a few in CI).
TEST_F (floods, raw_caller_flood)
{
  const double seconds = static_cast<double> (env_number ("ROLVAN_FLOOD_SECONDS", 4));
  const line_t lines[] = {line_t::pty, line_t::stdio, line_t::socket};
  flood_totals_t t;
  int session = 0;
  auto until = std::chrono::steady_clock::now () + std::chrono::duration<double> (seconds);
  do {
    std::string stream = random_keys (random, 1 << 20);
    flood_session (lines[session % 3], session % 2 ? driver_t::internal : driver_t::fossil, "",
                   stream, std::max (1.0, seconds / 3), 0.5, t);
    session++;
  } while (std::chrono::steady_clock::now () < until && !HasFailure ());
  std::cout << "raw flood: " << t.sessions << " sessions, " << t.accepted
            << " bytes taken by the line, " << t.ended_by_game << " ended by the game, "
            << t.hung_up << " hung up; memory at most " << t.max_rss << " kB (VmRSS), "
            << t.max_hwm << " kB (VmHWM)\n";
}

// A telnet caller sends ROLVAN_FLOOD_BYTES (10 MB) of protocol and keys: the
// door reads all of it, sessions after sessions, within bounded memory.
TEST_F (floods, telnet_caller_flood_of_ten_megabytes)
{
  const std::size_t total = static_cast<std::size_t> (env_number ("ROLVAN_FLOOD_BYTES", 10 << 20));
  flood_totals_t t;
  std::size_t keys = 0;
  int session = 0;
  while (t.accepted < total && !HasFailure () && session < 20) {
    std::string stream = telnet_flood (random, total - t.accepted, keys);
    flood_session (line_t::socket, session % 2 ? driver_t::internal : driver_t::fossil, ",telnet",
                   stream, 60, 3, t);
    session++;
  }
  EXPECT_GE (t.accepted, total);
  std::cout << "telnet flood: " << t.sessions << " sessions, " << t.accepted
            << " bytes taken by the line (" << keys << " of them keys), " << t.ended_by_game
            << " ended by the game, " << t.hung_up << " hung up; memory at most " << t.max_rss
            << " kB (VmRSS), " << t.max_hwm << " kB (VmHWM)\n";
}

// --- A full disk ------------------------------------------------------------

// The game's directory on a small tmpfs of its own, mounted over the test's
// directory for the test's length (root only).
class mounted_disk {
 public:
  explicit mounted_disk (const std::string &path) : path_ (path)
  {
    if (::mount ("tmpfs", path.c_str (), "tmpfs", 0, "size=512k,mode=0700") == 0)
      mounted_ = true;
    else
      error_ = std::strerror (errno);
  }
  ~mounted_disk ()
  {
    if (mounted_)
      ::umount2 (path_.c_str (), MNT_DETACH);
  }
  bool mounted () const { return mounted_; }
  const std::string &error () const { return error_; }

  // Fills the disk up: writes a file until no byte more fits.
  void fill (const std::string &name) const
  {
    int fd = ::open ((path_ + "/" + name).c_str (), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE (fd, 0) << std::strerror (errno);
    std::string block (4096, 'F');
    while (::write (fd, block.data (), block.size ()) > 0) {
    }
    while (::write (fd, "F", 1) > 0) {
    }
    int error = errno;
    ::close (fd);
    ASSERT_EQ (error, ENOSPC) << std::strerror (error);
  }

 private:
  std::string path_, error_;
  bool mounted_ = false;
};

struct full_disk_case {
  const char *name;
  bool full_at_start;   // the disk is full before the door starts
  bool caller_hangs_up; // after a spin: the caller hangs up (else enters 0)
};

const full_disk_case full_disk_cases[] = {
  {"leaving the machine after a spin", false, false},
  {"hang-up after a spin: the save after the carrier farewell", false, true},
  {"full before the start: the in-use flag", true, false},
};

TEST_F (faults, full_disk_ends_with_runtime_error_101_and_keeps_every_file)
{
  for (const auto &c : full_disk_cases) {
    SCOPED_TRACE (c.name);
    temp_dir_t dir;
    mounted_disk disk (dir.path ());
    if (!disk.mounted ())
      GTEST_SKIP () << "a full disk needs a small tmpfs, and mounting one needs root: "
                    << disk.error ();
    dir.write ("ROLVAN1.CTL", control_file (driver_t::fossil, "ANSBUL " + dir.path ("slotbul.ans")
                                                              + "\r\nASCBUL " + dir.path ("slotbul.asc")
                                                              + "\r\n"));
    dir.write ("DORINFO1.DEF", dorinfo);
    dir.write ("rvscore.dat", starting_scores ());

    // A first call leaves a player file, a hall of fame and both bulletins.
    {
      auto door = start (dir, line_t::pty);
      ASSERT_NO_FATAL_FAILURE (to_bet_prompt (*door));
      ASSERT_NO_FATAL_FAILURE (spin (*door, 1));
      door->type (caller, "0\r");
      ASSERT_TRUE (door->wait_for_text (caller, "Please enter your selection:", patient)) << door->dump (caller);
      door->type (caller, "Q");
      ASSERT_TRUE (door->wait_for_text (caller, "[Y/n]?", patient)) << door->dump (caller);
      door->type (caller, "nn\r");
      ASSERT_EQ (door->wait_exit (patient), exit_t::code (0)) << door->dump (caller);
    }
    std::map<std::string, std::string> before;
    for (const auto &name : dir.list ())
      before[name] = dir.read (name).value_or ("");
    for (const char *name : {"rvscore.dat", "rvhof.dat", "slotbul.ans", "slotbul.asc"})
      ASSERT_TRUE (before.count (name)) << name << " not written by the first call";

    if (c.full_at_start) {
      ASSERT_NO_FATAL_FAILURE (disk.fill ("FILLER"));
    }
    auto door = start (dir, line_t::pty);
    const int pid = door->pid ();
    std::vector<int> held;
    if (!c.full_at_start) {
      ASSERT_NO_FATAL_FAILURE (to_bet_prompt (*door));
      ASSERT_NO_FATAL_FAILURE (spin (*door, 1));
      ASSERT_NO_FATAL_FAILURE (disk.fill ("FILLER"));
      // Held open, a file the door deletes (the in-use flag) frees no space.
      for (const auto &name : dir.list ())
        held.push_back (::open (dir.path (name).c_str (), O_RDONLY | O_CLOEXEC));
      if (c.caller_hangs_up)
        door->hang_up ();
      else
        door->type (caller, "0\r");
    }
    outcome_t out;
    EXPECT_TRUE (door->wait_for_seen (console, "Runtime error 101", patient)) << door->dump (console);
    // Whatever the save did not write, the files stay as the first call left them.
    check_end (*door, dir, pid, false, before["rvscore.dat"], exit_t::code (101), out);
    std::map<std::string, std::string> after;
    for (const auto &name : dir.list ())
      if (name != "FILLER")
        after[name] = dir.read (name).value_or ("");
    EXPECT_EQ (after.size (), before.size ()) << "a file more or less";
    for (const auto &[name, bytes] : before)
      EXPECT_TRUE (after.count (name) && after[name] == bytes) << name << " changed";
    for (int fd : held)
      ::close (fd);
  }
}

// Ctrl-C and Ctrl-\\ from a caller on a stdio terminal line, typed while the
// door starts and the line is not raw yet, do not end the door.
TEST_F (faults, control_keys_on_a_terminal_line_during_the_start)
{
  for (const char *key : {"\x03", "\x1c"}) {
    SCOPED_TRACE (static_cast<int> (key[0]));
    temp_dir_t dir;
    dir.write ("ROLVAN1.CTL", control_file (driver_t::fossil));
    dir.write ("DORINFO1.DEF", dorinfo);
    dir.write ("rvscore.dat", starting_scores ());
    auto door = start (dir, line_t::stdio);
    const int pid = door->pid ();
    ASSERT_TRUE (door->wait_for_text (console, "Current System Information", patient)) << door->dump (console);
    door->type (caller, key);
    EXPECT_TRUE (door->wait_for_text (caller, "Press ENTER", patient)) << door->dump (caller);
    door->hang_up ();
    outcome_t out;
    check_end (*door, dir, pid, false, starting_scores (), exit_t::code (0), out);
  }
}

TEST_F (faults, hang_ups_at_random_moments)
{
  run_random ("hang-ups", {fault_t::hang_up});
}

TEST_F (faults, sigterm_and_sighup_at_random_moments)
{
  run_random ("signals", {fault_t::sigterm, fault_t::sighup});
}

TEST_F (faults, sigkills_at_random_moments_leave_whole_files_and_no_flag_in_the_way)
{
  kill_tally_t t;
  for (int run = 0; run < kill_runs () && !HasFailure (); run++) {
    session_t s = random_session (run, {fault_t::sigkill});
    run_kill_session (s, t);
    if (HasFailure ())
      std::cout << "FAILED session " << run << ": " << describe (s) << "\n";
  }
  std::cout << "sigkills: " << t.runs << " sessions, " << t.damaged << " damaged files, " << t.lost
            << " lost players, " << t.locked_out << " flags that locked the next caller out, "
            << t.left << " with a process left\n";
  for (const auto &[kind, n] : t.by_kind)
    std::cout << "  " << kind << ": " << n[0] << " ok, " << n[1] << " failed\n";
}

}  // namespace
}  // namespace e2e
