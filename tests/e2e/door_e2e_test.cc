// The game as a real door for a remote caller: a DOOR.SYS drop file, the
// caller on a pseudo-terminal, on standard input and output, on an inherited
// socket or a telnet port, through both serial drivers; the caller's and the
// sysop's screens row by row, the plain form, a lone ESC echoed without
// another key, the system information, the status line and the time keys, the sysop's shell, a hang-up, the time
// limit, a caller who never reads, caller bytes that must never act as sysop keys, and a console on
// the caller's own terminal or one that nobody reads.
#include "tests/e2e/harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

namespace e2e {
namespace {

// The node's control file; BBSPATH names the drop file's directory in upper
// case and DOS form, the directory itself is lower case.
std::string control_file (bool internal, const std::string &extra = "")
{
  return "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\nBBSTYPE DOORSYS\r\n"
         "BBSPATH NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\n" +
         std::string (internal ? "INTERNAL\r\n" : "") + extra;
}

// What the BBS tells the door about the caller.
struct caller_t {
  std::string port = "COM1:";
  int speed = 19200;
  std::string name = "mary smith";
  int level = 30;
  int minutes = 45;
  std::string terminal = "GR";
};

// DOOR.SYS as a BBS writes it: the lines the door reads among the others.
std::string door_sys (const caller_t &c)
{
  const std::string lines[] = {
    c.port, std::to_string (c.speed), "8", "1", std::to_string (c.speed), "Y", "Y", "Y", "Y",
    c.name, "Springfield, IL", "217 555-0134", "217 555-0199", "", std::to_string (c.level),
    "12", "12-21-26", std::to_string (c.minutes * 60), std::to_string (c.minutes), c.terminal,
    "25", "N", "1,2,3", "1", "12-31-99", "1", "Y", "0", "0", "0", "999"};
  std::string text;
  for (const auto &l : lines)
    text += l + "\r\n";
  return text;
}

// How the caller's line is reached.
struct line_case {
  const char *name;
  line_t line;
  console_t console;
  bool internal;  // INTERNAL in the control file: the door's own UART driver
};

void PrintTo (const line_case &c, std::ostream *os) { *os << c.name; }

// A BBS on standard input has the sysop's console named, or none at all.
const line_case pty_fossil = {"pty_fossil", line_t::pty, console_t::tty, false};
const line_case pty_internal = {"pty_internal", line_t::pty, console_t::tty, true};
const line_case stdio_fossil = {"stdio_fossil", line_t::stdio, console_t::none, false};
const line_case stdio_internal = {"stdio_internal", line_t::stdio, console_t::named, true};
const line_case socket_fossil = {"socket_fossil", line_t::socket, console_t::tty, false};
const line_case socket_internal = {"socket_internal", line_t::socket, console_t::tty, true};

const line_case every_line[] = {pty_fossil,     pty_internal,  stdio_fossil,
                                stdio_internal, socket_fossil, socket_internal};


// The amount in a panel text such as " 1,000  ", commas removed; -1 for none.
long amount_in (const std::string &text)
{
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits += c;
    else if (c != ',' && !digits.empty ())
      break;
  }
  return digits.empty () ? -1 : std::stol (digits);
}

// The first difference between two screens' rows 1-24 (text, and the colours
// of what is written), empty when they agree.
std::string rows_differ (const screen_t &local, const screen_t &remote)
{
  for (int row = 1; row <= 24; ++row) {
    if (local.row_text (row) != remote.row_text (row))
      return "row " + std::to_string (row) + ": local \"" + local.row_text (row) + "\", caller \"" +
             remote.row_text (row) + "\"";
    for (int col = 1; col <= 80; ++col) {
      const cell_t &l = local.cell (row, col), &r = remote.cell (row, col);
      if (l.bg != r.bg || (r.unicode != ' ' && l.fg != r.fg))
        return "colours at row " + std::to_string (row) + " column " + std::to_string (col);
    }
  }
  return "";
}

int32_t le32 (const std::string &b, std::size_t at)
{
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<uint8_t> (b[at + i]);
  return static_cast<int32_t> (v);
}

int le16 (const std::string &b, std::size_t at)
{
  return static_cast<int16_t> (static_cast<uint8_t> (b[at]) | static_cast<uint8_t> (b[at + 1]) << 8);
}

std::string pstring (const std::string &b, std::size_t at, std::size_t cap)
{
  return b.substr (at + 1, std::min<std::size_t> (static_cast<uint8_t> (b[at]), cap));
}

// Today as the player file writes it, MM-DD-YY.
std::string today ()
{
  std::time_t now = std::time (nullptr);
  char text[16];
  std::strftime (text, sizeof text, "%m-%d-%y", std::localtime (&now));
  return text;
}

// The money panel as the caller's screen shows it.
struct panel_t {
  long bankroll = -1, winnings = -1, losses = -1;
};

panel_t read_panel (const screen_t &s)
{
  return {amount_in (s.text_at (18, 58, 22)), amount_in (s.text_at (22, 22, 20)),
          amount_in (s.text_at (22, 60, 20))};
}

// The turns left as the machine's counter shows them: "Turn 2 of 20" leaves
// 19, and a win, which gives the turn back, shows "Turn 2 of 21".
int turns_left (const screen_t &s)
{
  std::smatch m;
  std::string text = s.text_at (5, 33, 15);
  if (!std::regex_search (text, m, std::regex ("Turn (\\d+) of (\\d+)")))
    return -1;
  return std::stoi (m[2]) - std::stoi (m[1]) + 1;
}

// The path of the caller's terminal device of a running door: the one
// ROLVAN_COM<com> names, or its standard input on a stdio line. Empty when
// there is none (a socket).
std::string caller_terminal_path (int pid, line_t line, int com = 1)
{
  std::string path;
  if (line == line_t::stdio) {
    std::error_code error;
    path = std::filesystem::read_symlink ("/proc/" + std::to_string (pid) + "/fd/0", error).string ();
  } else if (line == line_t::pty) {
    std::ifstream env ("/proc/" + std::to_string (pid) + "/environ");
    std::string entry, name = "ROLVAN_COM" + std::to_string (com) + "=";
    while (std::getline (env, entry, '\0'))
      if (entry.rfind (name, 0) == 0)
        path = entry.substr (name.size ());
  }
  return path;
}

// The caller's terminal device, opened beside the door; fd -1 when there is
// none. Closed at the end of the scope.
struct caller_terminal_t {
  int fd = -1;
  caller_terminal_t (int pid, line_t line, int com = 1)
  {
    std::string path = caller_terminal_path (pid, line, com);
    if (!path.empty ())
      fd = open (path.c_str (), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~caller_terminal_t ()
  {
    if (fd >= 0)
      close (fd);
  }
  caller_terminal_t (const caller_terminal_t &) = delete;
  caller_terminal_t &operator= (const caller_terminal_t &) = delete;
};

// The modes a new pseudo-terminal has, as the caller's had before the door.
struct termios fresh_terminal_modes ()
{
  int master = -1, slave = -1;
  struct termios t {};
  if (openpty (&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr (slave, &t);
    close (master);
    close (slave);
  }
  return t;
}

// True when some screen of a side showed these rows one below the other,
// each exactly.
bool shown_rows (const program_t &door, side_t side, const std::vector<std::string> &rows)
{
  for (const auto &s : door.history (side))
    for (int top = 1; top + static_cast<int> (rows.size ()) - 1 <= s.rows; ++top) {
      bool all = true;
      for (std::size_t i = 0; i < rows.size () && all; ++i)
        all = s.row_text (top + static_cast<int> (i)) == rows[i];
      if (all)
        return true;
    }
  return false;
}

const char *const menu_prompt = "Please enter your selection";

// A door on node 1 with a DOOR.SYS caller.
class door_call : public testing::Test {
protected:
  temp_dir_t dir;
  std::unique_ptr<program_t> door;
  line_case how_line = pty_fossil;
  std::vector<std::pair<std::string, std::string>> extra_env;  // for the next start
  speed_t line_speed = B0;                                      // for the next start
  std::string faketime_file;                                    // for the next start
  bool faketime_monotonic = false;  // the next start's clock file moves the call's time too
  bool drop_file = true;                                        // the next start has DOOR.SYS
  int line_com = 0;  // the COM port of the caller's line (0: the one DOOR.SYS names)

  void start (const line_case &c, const caller_t &who = {}, const std::string &faketime = "",
              const std::string &ctl_extra = "")
  {
    how_line = c;
    dir.write ("ROLVAN1.CTL", control_file (c.internal, ctl_extra));
    if (drop_file)
      dir.write ("node1/door.sys", door_sys (who));
    else if (dir.exists ("node1/door.sys"))
      dir.remove ("node1/door.sys");
    // A new player every time: the greeting before the machine.
    for (const char *data : {"rvscore.dat", "rvhof.dat"})
      if (dir.exists (data))
        dir.remove (data);
    launch_t how;
    how.args = {"1"};
    how.line = c.line;
    how.console = c.console;
    how.faketime = faketime;
    how.line_speed = line_speed;
    how.faketime_file = faketime_file;
    how.faketime_file_monotonic = faketime_monotonic;
    how.env = {{"COMSPEC", dir.path ("sysop-shell")}};
    how.env.insert (how.env.end (), extra_env.begin (), extra_env.end ());
    how.com = who.port.size () > 3 && who.port[3] >= '1' && who.port[3] <= '9' ? who.port[3] - '0' : 1;
    if (line_com != 0)
      how.com = line_com;
    door = std::make_unique<program_t> (dir, how);
  }

  bool has_console () const { return how_line.console != console_t::none; }

  // The port a door on a listen:0 line waits on, as its console says; 0 when
  // it never says so.
  int listening_port ()
  {
    int port = 0;
    door->wait_for (console, [&] (const screen_t &s) {
      std::smatch m;
      std::string text = s.text ();
      if (!std::regex_search (text, m, std::regex ("Waiting for a caller on port (\\d+)")))
        return false;
      port = std::stoi (m[1]);
      return true;
    });
    return port;
  }

  // From the title to the main menu.
  void to_menu ()
  {
    ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
    door->type (caller, "\r");
    ASSERT_TRUE (door->wait_for_text (caller, menu_prompt)) << door->dump (caller);
  }

  // From the menu past the new player's greeting to the first bet.
  void to_machine ()
  {
    door->type (caller, "p");
    ASSERT_TRUE (door->wait_for_text (caller, "to last you until next monday.")) << door->dump (caller);
    door->type (caller, "\r");
    ASSERT_TRUE (wait_for_bet (1)) << door->dump (caller);
  }

  // Waits for the bet prompt of turn n on the caller's screen.
  bool wait_for_bet (int n)
  {
    std::string turn = "Turn " + std::to_string (n) + " of ";
    return door->wait_for (caller, [turn] (const screen_t &s) {
      return s.text_at (12, 23, 21) == "Your Bet (0=Quit): $ " && s.cursor_row == 12 &&
             s.cursor_col == 44 && s.text_at (5, 33, turn.size ()) == turn;
    });
  }

  // Waits until the console's rows 1-24 are those of the caller's screen.
  void expect_same_rows (const char *where)
  {
    if (!has_console ())
      return;
    std::string diff;
    for (int round = 0; round < 10; ++round) {
      screen_t remote = door->screen (caller);
      if (door->wait_for (console, [&] (const screen_t &s) { return rows_differ (s, remote).empty (); }, 1))
        return;
      diff = rows_differ (door->screen (console), door->screen (caller));
    }
    ADD_FAILURE () << where << ": " << diff << "\n" << door->dump (console) << door->dump (caller);
  }

  // The status line once it shows the caller.
  status_t status ()
  {
    status_t st;
    door->wait_for (console, [&] (const screen_t &s) {
      st = read_status (s);
      return st.ok;
    });
    return st;
  }
};

class door_line : public door_call, public testing::WithParamInterface<line_case> {};

// A menu visit, a spin and the quit path; the sysop's window shows the
// caller's rows all the way.
TEST_P (door_line, caller_plays_a_spin_and_quits)
{
  start (GetParam ());
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  caller_terminal_t terminal (door->pid (), GetParam ().line);
  if (GetParam ().line == line_t::pty) {
    // The internal driver runs a serial device at the caller's speed from
    // the drop file; a FOSSIL port is locked at its own (and a BBS's
    // terminal on standard input keeps its own).
    struct termios running {}, fresh = fresh_terminal_modes ();
    EXPECT_EQ (tcgetattr (terminal.fd, &running), 0);
    EXPECT_EQ (cfgetospeed (&running), GetParam ().internal ? speed_t (B19200) : cfgetospeed (&fresh));
  }
  expect_same_rows ("main menu");
  ASSERT_NO_FATAL_FAILURE (to_machine ());
  expect_same_rows ("machine");
  // A lone ESC is echoed once the wait for the rest of a cursor key is over,
  // without another key coming; Backspace takes it away again.
  for (int round = 0; round < 3; ++round) {
    door->type (caller, "\x1b");
    ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &t) {
      return t.cell (12, 44).ch == '.' && t.cursor_col == 45;
    }, 5)) << "round " << round << "\n" << door->dump (caller);
    door->type (caller, "\b");
    ASSERT_TRUE (wait_for_bet (1)) << door->dump (caller);
  }
  door->type (caller, "1000\r");
  ASSERT_TRUE (wait_for_bet (2)) << door->dump (caller);
  screen_t s = door->screen (caller);
  EXPECT_EQ (s.text_at (18, 8, 5), "1,000");
  panel_t p = read_panel (s);
  EXPECT_TRUE (p.bankroll == 499000 || p.bankroll > 500000) << door->dump (caller);
  int turns = turns_left (s);
  EXPECT_TRUE (turns == 19 || (turns == 20 && p.bankroll > 500000)) << door->dump (caller);
  expect_same_rows ("after the spin");
  door->type (caller, "0\r");
  ASSERT_TRUE (door->wait_for_text (caller, "You have " + std::to_string (turns) + " turns left today"))
    << door->dump (caller);
  expect_same_rows ("menu after play");
  door->type (caller, "q");
  ASSERT_TRUE (door->wait_for_text (caller, "View Top Scores for this week [Y/n]?")) << door->dump (caller);
  door->type (caller, "n");
  ASSERT_TRUE (door->wait_for_text (caller, "View Weekly Top Winners [Y/n]?")) << door->dump (caller);
  door->type (caller, "n");
  ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER to return to Rolvan Demo BBS")) << door->dump (caller);
  EXPECT_TRUE (dir.exists ("rvinuse.flg"));
  door->type (caller, "\r");
  EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (caller);
  EXPECT_TRUE (door->seen (caller, "Normal Termination of Rolvan, Back to Rolvan Demo BBS we go!"))
    << door->dump (caller);
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
  // The BBS gets its terminal back as it handed it over.
  if (terminal.fd >= 0) {
    struct termios now {}, before = fresh_terminal_modes ();
    EXPECT_EQ (tcgetattr (terminal.fd, &now), 0);
    EXPECT_EQ (now.c_iflag, before.c_iflag);
    EXPECT_EQ (now.c_oflag, before.c_oflag);
    EXPECT_EQ (now.c_cflag, before.c_cflag);
    EXPECT_EQ (now.c_lflag, before.c_lflag);
    EXPECT_EQ (cfgetospeed (&now), cfgetospeed (&before));
  }
  std::string score = dir.read ("rvscore.dat").value_or ("");
  ASSERT_EQ (score.size (), 3 * 63u);
  EXPECT_EQ (pstring (score, 2 * 63 + 23, 35), "MARY SMITH");
  EXPECT_EQ (le32 (score, 2 * 63 + 59), p.bankroll);
}

// The caller hangs up at the bet prompt after a spin: the door ends by
// itself, says so locally, and keeps what the caller had.
TEST_P (door_line, hang_up_during_play_saves_the_player)
{
  start (GetParam ());
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  ASSERT_NO_FATAL_FAILURE (to_machine ());
  door->type (caller, "700\r");
  ASSERT_TRUE (wait_for_bet (2)) << door->dump (caller);
  panel_t p = read_panel (door->screen (caller));
  int turns = turns_left (door->screen (caller));
  ASSERT_GT (p.bankroll, 0) << door->dump (caller);
  door->hang_up ();
  EXPECT_EQ (door->wait_exit (20), exit_t::code (0));
  if (has_console ()) {
    EXPECT_TRUE (door->seen (console, "Carrier Dropped, returning to BBS.")) << door->dump (console);
    screen_t s = door->screen (console);
    // Six lines written from where the prompt was, over the picture.
    int row = s.find_row ("User dropped carrier ");
    ASSERT_GT (row, 0) << door->dump (console);
    for (const char *piece : {"User dropped carrier ", "Rolvan", ", Back to ", "Rolvan Demo BBS", " we go!"}) {
      EXPECT_EQ (s.text_at (row, 1, std::string (piece).size ()), piece) << door->dump (console);
      ++row;
    }
    EXPECT_GT (row, s.find_row ("Carrier Dropped, returning to BBS."));
  }
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
  std::string score = dir.read ("rvscore.dat").value_or ("");
  ASSERT_EQ (score.size (), 3 * 63u);
  std::size_t at = 2 * 63;
  EXPECT_EQ (pstring (score, at + 2, 10), today ());
  EXPECT_EQ (le32 (score, at + 13), p.winnings);
  EXPECT_EQ (le32 (score, at + 17), p.losses);
  EXPECT_EQ (le16 (score, at + 21), turns);
  EXPECT_EQ (pstring (score, at + 23, 35), "MARY SMITH");
  EXPECT_EQ (le32 (score, at + 59), p.bankroll);
  EXPECT_EQ (p.bankroll, 500000 + p.winnings - p.losses);
}

INSTANTIATE_TEST_SUITE_P (e2e, door_line, testing::ValuesIn (every_line),
                          [] (const testing::TestParamInfo<line_case> &p) { return std::string (p.param.name); });

// Without "GR" the caller gets the plain form: no cursor addressing, no
// colours, the texts as scrolling lines.
TEST_F (door_call, caller_without_ansi_gets_the_plain_form)
{
  caller_t who;
  who.terminal = "NG";
  start (pty_fossil, who);
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  door->type (caller, "p");
  ASSERT_TRUE (door->wait_for_text (caller, "to last you until next monday.")) << door->dump (caller);
  door->type (caller, "\r");
  ASSERT_TRUE (door->wait_for_text (caller, "[Q]uit   [O]dds Chart   [I]nstructions   [S]ound=On"))
    << door->dump (caller);
  door->type (caller, "500\r");
  ASSERT_TRUE (door->wait_for_text (caller, "Your Last Bet Was: $500")) << door->dump (caller);
  ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &t) {
    return t.row_text (t.cursor_row).find ("Your Bet (0=Quit): $") != std::string::npos;
  })) << door->dump (caller);
  std::string bytes = door->caller_bytes ();
  EXPECT_FALSE (std::regex_search (bytes, std::regex ("\x1b\\[[0-9;]*[fH]"))) << door->dump (caller);
  EXPECT_EQ (bytes.find ('\x1b'), std::string::npos) << door->dump (caller);
  EXPECT_FALSE (door->scrollback (caller).empty ()) << door->dump (caller);
  screen_t s = door->screen (caller);
  EXPECT_EQ (s.cursor_row, 25) << door->dump (caller);
  EXPECT_TRUE (s.contains ("You lost: $ 500") || s.contains ("You Won: $ ")) << door->dump (caller);
}

// The rows of the system information, as the console shows them for 250 ms.
struct info_case {
  const char *name;
  line_case on;
  caller_t who;
  const char *ctl_extra;
  std::vector<std::string> values;  // after the labels, in their order
  speed_t line_speed;               // of the caller's serial device (B0: a new pty's)
};

const info_case info_cases[] = {
  {"ansi caller", pty_fossil, {}, "",
   {"19200", "FALSE", "3", "45", "1", "MARY SMITH", "30", "1", "Not Locked", "DOORSYS", "DOOR.SYS", "NODE1\\"},
   B0},
  {"plain caller on COM2, locked speed, time cut", pty_internal,
   {"COM2:", 2400, "JOHN Q PUBLIC", 255, 90, "NG"}, "LOCKBAUD 38400\r\nMAXTIME 60\r\n",
   {"2400", "FALSE", "1", "60", "2", "JOHN QPUBLIC", "255", "1", "38400", "DOORSYS", "DOOR.SYS", "NODE1\\"},
   B38400},
};

TEST_F (door_call, system_information_shows_the_drop_file)
{
  const char *labels[] = {"   Baud rate: ", "       Local: ", "    Graphics: ", "   Time left: ",
                          "    Com Port: ", "        User: ", "Access level: ", " Node number: ",
                          " Locked Baud: ", "Software....: ", "Drop file...: ", "Drop Path...: "};
  for (const auto &c : info_cases) {
    SCOPED_TRACE (c.name);
    std::vector<std::string> rows = {"", "┌────────────────────────────┐", "│ Current System Information │",
                                     "└────────────────────────────┘", ""};
    for (std::size_t i = 0; i < c.values.size (); ++i) {
      if (i == 9)
        rows.push_back ("");
      rows.push_back (labels[i] + c.values[i]);
    }
    start (c.on, c.who, "", c.ctl_extra);
    ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
    EXPECT_TRUE (shown_rows (*door, console, rows)) << door->dump (console);
    EXPECT_FALSE (door->seen (caller, "Current System Information"));
    {
      caller_terminal_t terminal (door->pid (), line_t::pty, c.who.port[3] - '0');
      struct termios modes {}, fresh = fresh_terminal_modes ();
      EXPECT_EQ (tcgetattr (terminal.fd, &modes), 0);
      EXPECT_EQ (cfgetospeed (&modes), c.line_speed != B0 ? c.line_speed : cfgetospeed (&fresh));
    }
    door->hang_up ();
    EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  }
}

// The caller's serial device, at 9600 when the door starts: a FOSSIL port is
// locked at its speed; the internal driver programs the caller's or the
// locked speed, except one above what the door's 16-bit fields hold.
TEST_F (door_call, caller_device_speed_by_driver)
{
  const struct {
    const char *name;
    const line_case &on;
    int drop_speed;
    const char *ctl_extra;
    speed_t speed;
  } cases[] = {
    {"fossil 38400", pty_fossil, 38400, "", B9600},
    {"fossil 57600", pty_fossil, 57600, "", B9600},
    {"fossil locked 38400", pty_fossil, 2400, "LOCKBAUD 38400\r\n", B9600},
    {"internal 2400", pty_internal, 2400, "", B2400},
    {"internal 19200", pty_internal, 19200, "", B19200},
    {"internal 115200", pty_internal, 115200, "", B9600},
    {"internal locked 115200", pty_internal, 2400, "LOCKBAUD 115200\r\n", B9600},
  };
  line_speed = B9600;
  for (const auto &c : cases) {
    SCOPED_TRACE (c.name);
    caller_t who;
    who.speed = c.drop_speed;
    start (c.on, who, "", c.ctl_extra);
    ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
    {
      caller_terminal_t terminal (door->pid (), line_t::pty);
      struct termios modes {};
      EXPECT_EQ (tcgetattr (terminal.fd, &modes), 0);
      EXPECT_EQ (cfgetospeed (&modes), c.speed);
    }
    door->hang_up ();
    EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  }
}

// The status line: the caller's name, the door and node, and the time left
// counting down; the sysop's up arrow gives two minutes more.
TEST_F (door_call, status_line_and_the_sysops_up_arrow)
{
  start (pty_fossil);
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  status_t st = status ();
  ASSERT_TRUE (st.ok) << door->dump (console);
  screen_t s = door->screen (console);
  EXPECT_EQ (st.name, "MARY SMITH");
  EXPECT_EQ (s.text_at (25, 1, 11), "MARY SMITH ");
  EXPECT_EQ (st.door, "Rolvan - Node 1");
  EXPECT_EQ (s.text_at (25, 33, 15), "Rolvan - Node 1");
  EXPECT_TRUE (st.minutes == 44 || st.minutes == 43) << st.minutes;
  EXPECT_GE (st.seconds, 1);
  EXPECT_LE (st.seconds, 60);
  std::string time = std::to_string (st.minutes) + ":" + std::to_string (st.seconds);
  EXPECT_EQ (s.text_at (25, 70, time.size ()), time);
  EXPECT_FALSE (door->screen (caller).contains ("Rolvan - Node 1"));

  door->key (console, key_t::up);
  EXPECT_TRUE (door->wait_for (console, [&] (const screen_t &now) {
    status_t later = read_status (now);
    return later.ok && (later.minutes == st.minutes + 2 || later.minutes == st.minutes + 1);
  })) << door->dump (console);
  // The arrow reaches the sysop only: the caller's menu stays as it was.
  door->type (caller, "q");
  EXPECT_TRUE (door->wait_for_text (caller, "View Top Scores for this week [Y/n]?")) << door->dump (caller);
}

// The sysop's shell closes the caller's port and opens it again: the call
// goes on afterwards, whichever driver and line.
TEST_F (door_call, the_call_goes_on_after_the_sysops_shell)
{
  dir.write ("sysop-shell", "#!/bin/sh\necho shell-says-hello\ntty > shell-ran.txt\n");
  ASSERT_EQ (chmod (dir.path ("sysop-shell").c_str (), 0755), 0);
  for (const auto &line : every_line) {
    if (line.console == console_t::none)
      continue;
    SCOPED_TRACE (line.name);
    if (dir.exists ("shell-ran.txt"))
      dir.remove ("shell-ran.txt");
    start (line);
    ASSERT_NO_FATAL_FAILURE (to_menu ());
    ASSERT_TRUE (door->wait_for_text (console, menu_prompt)) << door->dump (console);
    door->alt (console, 'd');
    EXPECT_TRUE (door->wait_for_text (caller, "Sysop dropping to Dos, please stand-by....")) << door->dump (caller);
    EXPECT_TRUE (door->wait_for (console, [&] (const screen_t &s) {
      return dir.exists ("shell-ran.txt") && s.contains (menu_prompt);
    })) << door->dump (console);
    // The shell talks to the sysop's terminal, never to the caller.
    std::string shell_tty = dir.read ("shell-ran.txt").value_or ("");
    EXPECT_EQ (shell_tty.rfind ("/dev/", 0), 0u) << shell_tty;
    std::string line_tty = caller_terminal_path (door->pid (), line.line);
    if (!line_tty.empty ()) {
      EXPECT_NE (shell_tty, line_tty + "\n");
    }
    door->type (caller, "q");
    EXPECT_TRUE (door->wait_for_text (caller, "View Top Scores for this week [Y/n]?")) << door->dump (caller);
    EXPECT_FALSE (door->seen (caller, "shell-says-hello"));
    EXPECT_TRUE (door->running ());
    door->hang_up ();
    EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  }
}

// A caller on the door's standard input and output, a terminal that is also
// its controlling terminal, named in every way a BBS can name it, and a
// console left to its default or named as that same terminal.
struct own_terminal_case {
  const char *name;
  const char *com1;     // ROLVAN_COM1
  const char *line;     // the LINE key, empty for none
  const char *console;  // ROLVAN_CONSOLE
  const char *note;     // what the door says, in the log and on standard error
  const char *enter;    // what ends a typed answer on the line
};

const own_terminal_case own_terminals[] = {
  {"LINE stdio", "", "stdio", "", "console /dev/tty is the caller's line", ""},
  {"LINE /dev/tty", "", "/dev/tty", "", "console /dev/tty is the caller's line", ""},
  {"fd:0, a terminal left as it is", "fd:0", "", "", "console /dev/tty is the caller's line", "\r"},
  {"stdio", "stdio", "", "", "console /dev/tty is the caller's line", ""},
  {"stdio, console tty", "stdio", "", "tty", "console /dev/tty is the caller's line", ""},
  {"LINE stdio, console /dev/tty", "", "stdio", "/dev/tty", "console /dev/tty is the caller's line", ""},
  {"LINE stdio, console as standard input", "", "stdio", "/proc/self/fd/0",
   "console /proc/self/fd/0 is the caller's line", ""},
};

TEST_F (door_call, the_callers_terminal_is_never_the_sysops_console)
{
  dir.write ("sysop-shell", "#!/bin/sh\ntty > shell-ran.txt\n");
  ASSERT_EQ (chmod (dir.path ("sysop-shell").c_str (), 0755), 0);
  for (const auto &c : own_terminals) {
    SCOPED_TRACE (c.name);
    if (dir.exists ("call.log"))
      dir.remove ("call.log");
    extra_env = {{"ROLVAN_COM1", c.com1}, {"ROLVAN_CONSOLE", c.console}};
    std::string keys = "LOGFILE call.log\r\n";
    if (*c.line != '\0')
      keys += std::string ("LINE ") + c.line + "\r\n";
    start (stdio_fossil, {}, "", keys);
    ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
    door->type (caller, "\r");
    ASSERT_TRUE (door->wait_for_text (caller, menu_prompt)) << door->dump (caller);
    // ALT-D as a terminal sends it, then the quit: the door has read both.
    door->type (caller, std::string ("\x1b" "d") + c.enter);
    door->type (caller, std::string ("q") + c.enter);
    ASSERT_TRUE (door->wait_for_seen (caller, "View Top Scores for this week [Y/n]?")) << door->dump (caller);
    EXPECT_FALSE (dir.exists ("shell-ran.txt")) << dir.read ("shell-ran.txt").value_or ("");
    EXPECT_FALSE (door->seen (caller, "Sysop dropping to Dos"));
    std::string bytes = door->caller_bytes ();
    // A console terminal would show UTF-8 box lines and private modes.
    EXPECT_EQ (bytes.find ("\xe2\x95"), std::string::npos);
    EXPECT_EQ (bytes.find ("\x1b[?"), std::string::npos) << testing::PrintToString (bytes.substr (0, 200));
    EXPECT_FALSE (door->seen (caller, "Rolvan - Node 1")) << "the status line";
    door->hang_up ();
    EXPECT_EQ (door->wait_exit (), exit_t::code (0));
    std::string log = dir.read ("call.log").value_or ("");
    EXPECT_NE (log.find ("Start: "), std::string::npos) << log;
    EXPECT_NE (log.find (c.note), std::string::npos) << log;
    // Standard error is not the caller's line here.
    EXPECT_NE (door->output ().find (c.note), std::string::npos) << door->output ();
  }
}

// The sysop's console is a terminal that nobody reads (a stalled
// connection): its buffer is full before the door starts. The caller plays,
// and a hang-up and SIGTERM end the call as ever, the in-use flag removed.
TEST_F (door_call, a_console_nobody_reads_holds_nothing_up)
{
  for (int how : {0, SIGTERM}) {
    SCOPED_TRACE (how == 0 ? "hang-up" : "SIGTERM");
    int master = -1, slave = -1;
    ASSERT_EQ (openpty (&master, &slave, nullptr, nullptr, nullptr), 0);
    fcntl (master, F_SETFD, FD_CLOEXEC);
    fcntl (slave, F_SETFD, FD_CLOEXEC);
    fcntl (slave, F_SETFL, fcntl (slave, F_GETFL) | O_NONBLOCK);
    std::string fill (4096, 'x');
    size_t filled = 0;
    for (ssize_t n; (n = write (slave, fill.data (), fill.size ())) > 0;)
      filled += static_cast<size_t> (n);
    ASSERT_GT (filled, 0u);
    extra_env = {{"ROLVAN_CONSOLE", ttyname (slave)}};
    start ({"pty_stalled_console", line_t::pty, console_t::none, false});
    ASSERT_NO_FATAL_FAILURE (to_menu ());
    ASSERT_NO_FATAL_FAILURE (to_machine ());
    door->type (caller, "1\r");
    ASSERT_TRUE (wait_for_bet (2)) << door->dump (caller);
    ASSERT_TRUE (dir.exists ("rvinuse.flg"));
    // Read at last, the terminal is given the screen of now.
    terminal_t sysop (25, 80, false);
    auto deadline = std::chrono::steady_clock::now () + std::chrono::seconds (10);
    bool latest = false;
    while (!latest && std::chrono::steady_clock::now () < deadline) {
      pollfd p {master, POLLIN, 0};
      char buf[4096];
      ssize_t n = poll (&p, 1, 100) > 0 ? read (master, buf, sizeof buf) : 0;
      if (n > 0)
        sysop.feed (std::string_view (buf, static_cast<size_t> (n)));
      screen_t now = sysop.screen ();
      latest = now.text_at (12, 23, 21) == "Your Bet (0=Quit): $ " && now.text_at (5, 33, 9) == "Turn 2 of";
    }
    EXPECT_TRUE (latest) << sysop.screen ().text ();
    if (how == 0)
      door->hang_up ();
    else
      door->signal (how);
    EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (caller);
    EXPECT_FALSE (dir.exists ("rvinuse.flg"));
    close (master);
    close (slave);
  }
}

// The sysop's console terminal (not the door's controlling terminal) goes
// away during a call: the caller plays on to the end.
TEST_F (door_call, the_call_outlives_the_sysops_console)
{
  for (const auto &line : {line_case {"pty_named_console", line_t::pty, console_t::named, false}, stdio_internal}) {
    SCOPED_TRACE (line.name);
    start (line);
    ASSERT_NO_FATAL_FAILURE (to_menu ());
    door->close_console ();
    ASSERT_NO_FATAL_FAILURE (to_machine ());
    door->type (caller, "0\r");
    ASSERT_TRUE (door->wait_for_text (caller, "turns left today")) << door->dump (caller);
    door->type (caller, "qnn");
    ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER to return to Rolvan Demo BBS")) << door->dump (caller);
    door->type (caller, "\r");
    EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (caller);
    EXPECT_TRUE (door->seen (caller, "Normal Termination of Rolvan")) << door->dump (caller);
  }
}

// Bytes from the caller that a local keyboard would send for the sysop's
// keys: an extended key is NUL and a scan code there, an ALT key an ESC and
// a letter at a terminal.
struct lookalike_case {
  const char *name;
  std::string bytes;
};

const lookalike_case lookalikes[] = {
  {"NUL and ALT-H", std::string ("\0\x23", 2)},
  {"NUL and ALT-I", std::string ("\0\x17", 2)},
  {"NUL and ALT-C", std::string ("\0\x2e", 2)},
  {"NUL and ALT-D", std::string ("\0\x20", 2)},
  {"NUL and the up arrow", std::string ("\0\x48", 2)},
  {"ESC h, ESC i, ESC c, ESC d", "\x1bh\x1bi\x1b" "c\x1b" "d"},
  {"ESC [ A, ESC [ B and ESC O A", "\x1b[A\x1b[B\x1bOA"},
  {"xterm up with a modifier", "\x1b[1;3A"},
};

TEST_F (door_call, caller_bytes_never_act_as_sysop_keys)
{
  // The sysop's console beside a caller's pseudo-terminal, and beside a
  // caller on standard input.
  for (const auto &line : {pty_fossil, stdio_internal}) {
    SCOPED_TRACE (line.name);
    start (line);
    ASSERT_NO_FATAL_FAILURE (to_menu ());
    ASSERT_NO_FATAL_FAILURE (to_machine ());
    status_t before = status ();
    ASSERT_TRUE (before.ok) << door->dump (console);
    // Typed as answers at the bet prompt, where each is only a wrong bet;
    // the up arrow alone, so that a change of the time would show.
    for (const auto &c : lookalikes)
      door->type (caller, c.bytes + "\r");
    // Leaving the machine answers after every byte before it has been read.
    door->type (caller, "0\r");
    ASSERT_TRUE (door->wait_for_text (caller, "You have 20 turns left today")) << door->dump (caller);
    for (const char *text : {"Portico Hot-Key Help Info", "Chat mode enabled", "Sysop using system",
                             "Sysop dropping to Dos"}) {
      EXPECT_FALSE (door->seen (caller, text)) << text;
      EXPECT_FALSE (door->seen (console, text)) << text;
    }
    int info = 0;
    bool previous = false;
    for (const auto &s : door->history (console)) {
      bool shown = s.contains ("Current System Information");
      info += shown && !previous;
      previous = shown;
    }
    EXPECT_EQ (info, 1) << "the system information only at the start";
    // One more status refresh; the clock may only have gone down.
    std::string clock = door->screen (console).text_at (25, 70, 8);
    ASSERT_TRUE (door->wait_for (console, [&] (const screen_t &s) { return s.text_at (25, 70, 8) != clock; }, 5));
    status_t after = read_status (door->screen (console));
    ASSERT_TRUE (after.ok) << door->dump (console);
    EXPECT_TRUE (after.minutes == before.minutes || after.minutes == before.minutes - 1)
      << before.minutes << " then " << after.minutes;
    door->hang_up ();
    EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  }
}

// Start-up problems the sysop is told of: on the local screen, one line more
// that names the file or setting; the caller gets one plain line when his
// line is open already (the FOSSIL driver's port), else nothing.
struct start_problem_case {
  const char *name;
  std::vector<std::pair<std::string, std::string>> env;
  bool drop_file;                   // DOOR.SYS written
  std::string port = "COM1:";       // DOOR.SYS's port (ROLVAN_COM<n> names the caller's pty)
  bool internal = false;            // INTERNAL in the control file
  std::string ctl_extra = "";       // more control-file lines
  std::vector<std::string> rows;    // shown one below the other
  bool caller_told = false;         // the caller's line was open: he gets the plain line
};

const start_problem_case start_problems[] = {
  {"no FOSSIL driver resident", {{"ROLVAN_FOSSIL", "none"}}, true, "COM1:", false, "",
   {"", "Fossil was not initialized properly! You should change to INTERNAL", "communications routines.",
    "ERROR: No FOSSIL driver answers for COM1", "no FOSSIL driver is resident (add INTERNAL to rolvan1.CTL)"},
   true},
  {"no drop file", {}, false, "COM1:", false, "",
   {"ERROR: Cannot load DOOR.SYS", "NODE1\\DOOR.SYS: No such file or directory"}},
  {"a port beyond the internal driver", {}, true, "COM5:", true, "",
   {"ERROR: COM5 is beyond the internal driver",
    "INTERNAL in rolvan1.CTL reaches COM1-COM4 only (remove it for FOSSIL)"}},
  {"a LINE that does not open", {}, true, "COM1:", false, "LINE /nonexistent/tty\r\n",
   {"ERROR: COM1 has no line", "LINE /nonexistent/tty: No such file or directory (set ROLVAN_COM1 or LINE)"}},
  // The caller's pty is COM1's; the drop file names COM2.
  {"a drop file naming a port without its line", {{"ROLVAN_COM2", "fd:77"}}, true, "COM2:", false, "",
   {"ERROR: COM2 has no line",
    "ROLVAN_COM2=fd:77: descriptor 77 was not open when the door started (set ROLVAN_", "COM2 or LINE)"}},
  // The harness passes no descriptor 3: the door's own self-pipe is there.
  {"a descriptor the door did not inherit", {{"ROLVAN_COM1", "fd:3"}}, true, "COM1:", false, "",
   {"ERROR: COM1 has no line",
    "ROLVAN_COM1=fd:3: descriptor 3 was not open when the door started (set ROLVAN_CO", "M1 or LINE)"}},
};

TEST_F (door_call, start_up_problems_are_reported_locally)
{
  for (const auto &c : start_problems) {
    SCOPED_TRACE (c.name);
    extra_env = c.env;
    drop_file = c.drop_file;
    caller_t who;
    who.port = c.port;
    line_com = c.port == "COM2:" ? 1 : 0;
    start ({c.name, line_t::pty, console_t::tty, c.internal}, who, "", c.ctl_extra);
    line_com = 0;
    EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
    EXPECT_TRUE (shown_rows (*door, console, c.rows)) << door->dump (console);
    EXPECT_FALSE (door->seen (console, "Carrier Dropped"));
    EXPECT_EQ (door->caller_bytes (),
               c.caller_told ? "Rolvan cannot start now; the sysop will find why in the system log.\r\n" : "");
    EXPECT_FALSE (dir.exists ("rvinuse.flg"));
  }
}

// A telnet client of the test's own, calling the door's listening port: what
// it receives goes, without the telnet commands, into a BBS terminal.
class telnet_caller_t {
public:
  // receive_buffer: the socket's receive buffer in bytes (0: the system's).
  explicit telnet_caller_t (int port, int receive_buffer = 0) : term_ (25, 80, true)
  {
    fd_ = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0)
      setsockopt (fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons (static_cast<uint16_t> (port));
    addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    connected_ = connect (fd_, reinterpret_cast<sockaddr *> (&addr), sizeof addr) == 0;
  }
  ~telnet_caller_t () { hang_up (); }

  bool connected () const { return connected_; }
  const std::string &received () const { return received_; }
  screen_t screen () const { return term_.screen (); }

  void send (std::string_view bytes)
  {
    if (fd_ >= 0 && ::send (fd_, bytes.data (), bytes.size (), MSG_NOSIGNAL) < 0)
      ADD_FAILURE () << "send to the door failed";
  }
  // Sends what the socket takes at once; nothing once the door has gone.
  void offer (std::string_view bytes)
  {
    if (fd_ >= 0)
      [[maybe_unused]] ssize_t n = ::send (fd_, bytes.data (), bytes.size (), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  void hang_up ()
  {
    if (fd_ >= 0)
      close (fd_);
    fd_ = -1;
  }

  // Reads until the screen satisfies ok or the deadline passes.
  bool wait_for (const std::function<bool (const screen_t &)> &ok, double seconds = default_deadline)
  {
    auto until = std::chrono::steady_clock::now () + std::chrono::milliseconds (static_cast<int> (seconds * 1000));
    for (;;) {
      if (ok (term_.screen ()))
        return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds> (until - std::chrono::steady_clock::now ());
      if (left.count () <= 0 || fd_ < 0)
        return false;
      pollfd p {fd_, POLLIN, 0};
      if (poll (&p, 1, static_cast<int> (left.count ())) <= 0)
        continue;
      char buf[4096];
      ssize_t n = recv (fd_, buf, sizeof buf, 0);
      if (n <= 0)
        return ok (term_.screen ());
      take (std::string_view (buf, static_cast<std::size_t> (n)));
    }
  }
  bool wait_for_text (const std::string &text, double seconds = default_deadline)
  {
    return wait_for ([&] (const screen_t &s) { return s.contains (text); }, seconds);
  }

private:
  // Keeps every byte; the terminal gets them with IAC commands removed.
  void take (std::string_view bytes)
  {
    received_ += bytes;
    std::string text;
    for (char c : bytes) {
      uint8_t b = static_cast<uint8_t> (c);
      if (iac_ == 0 && b == 255) {
        iac_ = 1;
      } else if (iac_ == 1) {
        if (b == 255) {
          text += c;
          iac_ = 0;
        } else {
          iac_ = b >= 251 && b <= 254 ? 2 : 0;  // WILL WONT DO DONT take an option
        }
      } else if (iac_ == 2) {
        iac_ = 0;
      } else {
        text += c;
      }
    }
    term_.feed (text);
  }

  int fd_ = -1;
  bool connected_ = false;
  int iac_ = 0;
  std::string received_;
  terminal_t term_;
};

// The caller's line as a listening port: the door waits for a telnet caller,
// who plays a spin with the Enter key sent as CR LF or CR NUL and then hangs
// up at the menu.
TEST_F (door_call, telnet_caller_on_a_listening_port)
{
  dir.write ("ROLVAN1.CTL", control_file (true));
  dir.write ("node1/door.sys", door_sys ({}));
  launch_t how;
  how.args = {"1"};
  how.env = {{"ROLVAN_COM1", "listen:0"}};
  door = std::make_unique<program_t> (dir, how);
  int port = listening_port ();
  ASSERT_NE (port, 0) << door->dump (console);
  telnet_caller_t telnet (port);
  ASSERT_TRUE (telnet.connected ());
  ASSERT_TRUE (telnet.wait_for_text ("Press ENTER")) << telnet.screen ().text ();
  EXPECT_EQ (telnet.received ().find ("\xff\xfb\x01"), 0u) << "IAC WILL ECHO first";
  EXPECT_NE (telnet.received ().find ("\xff\xfb\x03"), std::string::npos) << "IAC WILL SGA";
  telnet.send ("\r\n");
  ASSERT_TRUE (telnet.wait_for_text (menu_prompt)) << telnet.screen ().text ();
  telnet.send ("p");
  ASSERT_TRUE (telnet.wait_for_text ("to last you until next monday.")) << telnet.screen ().text ();
  telnet.send ("\r\0");
  ASSERT_TRUE (telnet.wait_for ([] (const screen_t &s) {
    return s.text_at (12, 23, 21) == "Your Bet (0=Quit): $ " && s.text_at (5, 33, 7) == "Turn 1 ";
  })) << telnet.screen ().text ();
  telnet.send ("1000\r\n");
  ASSERT_TRUE (telnet.wait_for ([] (const screen_t &s) {
    return s.text_at (12, 23, 21) == "Your Bet (0=Quit): $ " && s.text_at (5, 33, 7) == "Turn 2 " &&
           s.text_at (18, 8, 5) == "1,000";
  })) << telnet.screen ().text ();
  panel_t p = read_panel (telnet.screen ());
  // No stray line feed before the next answer: 0 leaves the machine.
  telnet.send ("0\r\n");
  ASSERT_TRUE (telnet.wait_for_text ("turns left today")) << telnet.screen ().text ();
  telnet.hang_up ();
  EXPECT_EQ (door->wait_exit (20), exit_t::code (0)) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "Carrier Dropped, returning to BBS."));
  std::string score = dir.read ("rvscore.dat").value_or ("");
  ASSERT_EQ (score.size (), 3 * 63u);
  EXPECT_EQ (le32 (score, 2 * 63 + 59), p.bankroll);
}

// Ways the caller's time runs out; the door then ends by itself.
struct time_limit_case {
  const char *name;
  int minutes;             // in DOOR.SYS
  const char *faketime;
  bool sysop_down_arrow;   // pressed at the title
  const char *ctl_extra;   // more of the control file
};

const time_limit_case time_limit_cases[] = {
  {"one minute left, and a minute passes in a second", 1, "+0 x60", false, ""},
  {"two minutes left, and the sysop takes two away", 2, "", true, ""},
  {"the status line switched off", 1, "+0 x60", false, "STATUS OFF\r\n"},
};

TEST_F (door_call, time_limit_ends_the_call)
{
  for (const auto &c : time_limit_cases) {
    SCOPED_TRACE (c.name);
    caller_t who;
    who.minutes = c.minutes;
    start (pty_fossil, who, c.faketime, c.ctl_extra);
    if (c.sysop_down_arrow) {
      ASSERT_TRUE (door->wait_for_text (console, "Press ENTER")) << door->dump (console);
      door->key (console, key_t::down);
    }
    EXPECT_EQ (door->wait_exit (30), exit_t::code (0)) << door->dump (console);
    EXPECT_TRUE (door->seen (caller, "(*** Time limit exceeded ***)")) << door->dump (caller);
    EXPECT_TRUE (door->seen (console, "(*** Time limit exceeded ***)")) << door->dump (console);
    EXPECT_TRUE (door->seen (caller, "Normal Termination of Rolvan, Back to Rolvan Demo BBS we go!"))
      << door->dump (caller);
    EXPECT_FALSE (door->seen (console, "Carrier Dropped"));
    EXPECT_FALSE (dir.exists ("rvinuse.flg"));
  }
}

// With no console the key wait sleeps until the call's next deadline: the
// time limit, the inactivity warning and the time-out still come, each at
// its time.
struct deadline_case {
  const char *name;
  int minutes;  // in DOOR.SYS
  const char *ctl_extra;
  std::vector<std::string> shown;  // what the caller is shown, in order
  const char *end;                 // the call log's end
};

const deadline_case deadline_cases[] = {
  {"the time limit", 1, "", {"(*** Time limit exceeded ***)"}, "End: time limit, exit code 0"},
  {"the inactivity time-out", 45, "INACTIVITY 60\r\n",
   {"(*** Are you still there? Press a key within 30 seconds ***)",
    "(*** No key for 60 seconds, returning to BBS ***)"},
   "End: inactivity time-out, exit code 0"},
};

TEST_F (door_call, without_a_console_the_calls_deadlines_still_come)
{
  for (const auto &c : deadline_cases) {
    SCOPED_TRACE (c.name);
    if (dir.exists ("node1.log"))
      dir.remove ("node1.log");
    caller_t who;
    who.minutes = c.minutes;
    start ({"pty_no_console", line_t::pty, console_t::none, false}, who, "+0 x60",
           std::string ("LOGFILE node1.log\r\n") + c.ctl_extra);
    EXPECT_EQ (door->wait_exit (30), exit_t::code (0)) << door->dump (caller);
    std::string bytes = door->caller_bytes ();
    std::size_t at = 0;
    for (const std::string &text : c.shown) {
      at = bytes.find (text, at);
      EXPECT_NE (at, std::string::npos) << text << "\n" << door->dump (caller);
    }
    std::string log = dir.read ("node1.log").value_or ("");
    EXPECT_NE (log.find (c.end), std::string::npos) << log;
  }
}

// A caller who types a key every 50 ms but never reads, on a pty or a TCP
// port with a small receive buffer, through both drivers: the door waits for
// room in the full line in the middle of a long file, and still the time
// limit (the clock moved on an hour) or STALL 5 ends the call, the player
// saved.
struct non_reader_case {
  const char *name;
  bool tcp;       // a telnet caller on a listening port; else the pty line
  bool internal;  // INTERNAL in the control file
  bool stall;     // STALL 5; else the time limit
};

const non_reader_case non_reader_cases[] = {
  {"pty, FOSSIL, time limit", false, false, false},
  {"pty, internal driver, time limit", false, true, false},
  {"TCP, FOSSIL, time limit", true, false, false},
  {"TCP, internal driver, time limit", true, true, false},
  {"pty, FOSSIL, STALL", false, false, true},
  {"pty, internal driver, STALL", false, true, true},
  {"TCP, FOSSIL, STALL", true, false, true},
  {"TCP, internal driver, STALL", true, true, true},
};

TEST_F (door_call, a_caller_who_never_reads_holds_no_node)
{
  // The instructions: far more than the line and the system hold for the
  // caller (a TCP socket's send buffer grows to a few megabytes).
  std::string instructions;
  for (int i = 0; i < 125000; ++i)
    instructions += "\x1b[1;33mThe reels turn, the lever falls, and the caller never reads a line.\r\n";
  for (const auto &c : non_reader_cases) {
    SCOPED_TRACE (c.name);
    dir.write ("slotsh.ANS", instructions);
    dir.write ("clock", "+0");
    for (const char *name : {"node1.log", "rvscore.dat", "rvhof.dat"})
      if (dir.exists (name))
        dir.remove (name);
    faketime_file = c.stall ? "" : dir.path ("clock");
    faketime_monotonic = !c.stall;
    std::string extra = std::string ("LOGFILE node1.log\r\n") + (c.stall ? "STALL 5\r\n" : "");
    std::unique_ptr<telnet_caller_t> telnet;
    if (c.tcp) {
      dir.write ("ROLVAN1.CTL", control_file (c.internal, extra));
      dir.write ("node1/door.sys", door_sys ({}));
      launch_t how;
      how.args = {"1"};
      how.env = {{"ROLVAN_COM1", "listen:0"}};
      how.faketime_file = faketime_file;
      how.faketime_file_monotonic = faketime_monotonic;
      door = std::make_unique<program_t> (dir, how);
      int port = listening_port ();
      ASSERT_NE (port, 0) << door->dump (console);
      telnet = std::make_unique<telnet_caller_t> (port, 4096);
      ASSERT_TRUE (telnet->connected ());
    } else {
      start (c.internal ? pty_internal : pty_fossil, {}, "", extra);
    }
    auto send = [&] (std::string_view bytes) {
      if (telnet)
        telnet->offer (bytes);
      else
        door->offer (caller, bytes, 1);
    };
    auto wait_text = [&] (const std::string &text) {
      return telnet ? telnet->wait_for_text (text) : door->wait_for_text (caller, text);
    };
    // To the first bet, reading.
    ASSERT_TRUE (wait_text ("Press ENTER")) << door->dump (console);
    send ("\r");
    ASSERT_TRUE (wait_text (menu_prompt)) << door->dump (console);
    send ("p");
    ASSERT_TRUE (wait_text ("to last you until next monday.")) << door->dump (console);
    send ("\r");
    ASSERT_TRUE (wait_text ("Your Bet (0=Quit): $")) << door->dump (console);
    // From here on nothing is read: the instructions fill the line.
    if (!telnet)
      door->stop_reading (caller);
    send ("i\r");
    auto pause = [] { std::this_thread::sleep_for (std::chrono::milliseconds (50)); };
    if (!c.stall) {
      // The console stands still for a second: the door waits for room.
      std::string last = door->screen (console).text ();
      auto still_since = std::chrono::steady_clock::now ();
      auto give_up = still_since + std::chrono::seconds (30);
      while (std::chrono::steady_clock::now () - still_since < std::chrono::seconds (1)) {
        ASSERT_LT (std::chrono::steady_clock::now (), give_up) << door->dump (console);
        pause ();
        send ("x");
        std::string now = door->screen (console).text ();
        if (now != last) {
          last = now;
          still_since = std::chrono::steady_clock::now ();
        }
      }
      ASSERT_TRUE (door->running ());
      dir.write ("clock.new", "+3600");
      std::filesystem::rename (dir.path ("clock.new"), dir.path ("clock"));
    }
    auto give_up = std::chrono::steady_clock::now () + std::chrono::seconds (30);
    while (door->running () && std::chrono::steady_clock::now () < give_up) {
      pause ();
      send ("x");
    }
    EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
    // The log, not the console: a console far behind the 10 MB may skip screens.
    std::string log = dir.read ("node1.log").value_or ("");
    const char *end = c.stall ? "End: caller stopped reading, exit code 0" : "End: time limit, exit code 0";
    EXPECT_NE (log.find (end), std::string::npos) << log;
    EXPECT_FALSE (dir.exists ("rvinuse.flg"));
    // Saved at the end only: the visit never left the machine.
    std::string score = dir.read ("rvscore.dat").value_or ("");
    EXPECT_EQ (score.size (), 3 * 63u);
    if (score.size () == 3 * 63u) {
      EXPECT_EQ (pstring (score, 2 * 63 + 23, 35), "MARY SMITH");
    }
    telnet.reset ();
    door.reset ();
  }
}

// The time of day jumps during a call: the caller's minutes do not.
struct clock_jump_case {
  const char *name;
  const char *tz;
  const char *clock;      // the faked clock at the start
  const char *set_to;     // the clock set to this at the menu; nullptr: it runs on
  int past;               // seconds the call must have lasted before the check
  const char *start_log;  // how the call log's first and last timestamps begin
  const char *end_log;
};

const clock_jump_case clock_jump_cases[] = {
  {"the clock set back 45 minutes", "UTC", "@2026-12-21 10:00:00", "@2026-12-21 09:15:00", 0,
   "2026-12-21 10:00:", "2026-12-21 09:1"},
  // Ten seconds after the start the clock goes from 01:59:59 to 03:00:00.
  {"summer time begins", "Europe/Berlin", "@2026-03-29 01:59:50", nullptr, 12,
   "2026-03-29 01:59:", "2026-03-29 03:00:"},
};

TEST_F (door_call, a_clock_that_jumps_leaves_the_callers_minutes_as_they_were)
{
  // The clock file is replaced whole, so that no look at the clock finds it half written.
  auto set_clock = [&] (const char *value) {
    dir.write ("clock.new", value);
    std::filesystem::rename (dir.path ("clock.new"), dir.path ("clock"));
  };
  for (const auto &c : clock_jump_cases) {
    SCOPED_TRACE (c.name);
    set_clock (c.clock);
    if (dir.exists ("node1.log"))
      dir.remove ("node1.log");
    faketime_file = dir.path ("clock");
    extra_env = {{"TZ", c.tz}};
    caller_t who;
    who.minutes = 30;
    start (pty_fossil, who, "", "LOGFILE node1.log\r\n");
    ASSERT_NO_FATAL_FAILURE (to_menu ());
    ASSERT_EQ (status ().minutes, 29) << door->dump (console);
    // Seconds of the call so far, as the status line counts them.
    auto lasted = [] (const screen_t &s) {
      status_t st = read_status (s);
      return st.ok && st.minutes == 29 ? 60 - st.seconds : -1;
    };
    int until = c.past;
    if (c.set_to != nullptr) {
      until = lasted (door->screen (console)) + 3;
      set_clock (c.set_to);
    }
    // Refreshes of the status line have read the clock since it jumped.
    EXPECT_TRUE (door->wait_for (console, [&] (const screen_t &s) { return lasted (s) >= until; }, 30))
      << door->dump (console);
    EXPECT_TRUE (door->running ());
    EXPECT_EQ (read_status (door->screen (console)).minutes, 29) << door->dump (console);
    door->hang_up ();
    EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
    EXPECT_FALSE (door->seen (console, "Time limit exceeded"));
    std::string log = dir.read ("node1.log").value_or ("");
    EXPECT_TRUE (log.starts_with (std::string (c.start_log))) << log;
    std::size_t end = log.rfind ("\r\n", log.size () - 3);
    EXPECT_EQ (log.substr (end + 2, std::strlen (c.end_log)), c.end_log) << log;
    EXPECT_NE (log.find ("End: caller hung up, exit code 0"), std::string::npos) << log;
  }
}

// A local call, from the command line or the drop file, with no console to play it.
struct local_without_console_case {
  const char *name;
  std::vector<std::string> args;
  const char *drop_port;  // DOOR.SYS's port; nullptr: no drop file
};

const local_without_console_case local_without_console_cases[] = {
  {"/L", {"/L"}, nullptr},
  {"DOOR.SYS on COM0:", {"1"}, "COM0:"},
};

TEST (door_without_console, a_local_call_ends_at_start_up)
{
  for (const auto &c : local_without_console_cases) {
    SCOPED_TRACE (c.name);
    temp_dir_t dir;
    dir.write ("ROLVAN1.CTL", control_file (false, "LOGFILE node1.log\r\n"));
    if (c.drop_port != nullptr) {
      caller_t who;
      who.port = c.drop_port;
      dir.write ("node1/door.sys", door_sys (who));
    }
    launch_t how;
    how.args = c.args;
    how.console = console_t::none;
    program_t door (dir, how);
    EXPECT_EQ (door.wait_exit (), exit_t::code (0));
    EXPECT_EQ (door.output (),
               "rolvan: A local call needs the sysop's console, and there is none (ROLVAN_CONSOLE);"
               " returning to BBS.\n");
    EXPECT_FALSE (dir.exists ("rvinuse.flg"));
    std::string log = dir.read ("node1.log").value_or ("");
    EXPECT_NE (log.find ("  ERROR: A local call needs the sysop's console"), std::string::npos) << log;
    EXPECT_NE (log.find ("  End: local call without a console, exit code 0\r\n"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace e2e
