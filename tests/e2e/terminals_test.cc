// Callers on today's terminals, over a pseudo-terminal (FOSSIL) and over a
// DOOR32 telnet socket (the internal driver): with TERMINAL AUTO the
// ANSI-BBS, the UTF-8 xterm-like, the silent and the late terminal each see
// the design's screens (the banner, the title, the menu, the play screen
// after a bet, the top scores), the probe leaves nothing behind, its answers
// answer no prompt and its finding is logged; TERMINAL CP437 sends the
// design's bytes. With TERMINAL UTF8 or AUTO every reset carries the
// background, so that a terminal whose own background is white shows the
// design's colours, and a call that ends with the caller still there ends
// with the terminal's own colours on a fresh line. Function keys, Home, End
// and the like do nothing wherever a key or a line is read; an arrow in a
// line is no key of it with UTF8 or AUTO, a dot with CP437. A window
// smaller than 80x24, found by the probe or told by the telnet client, is
// named to the caller before the title. Bets typed with
// DEL for Backspace and Enter as CR LF, on standard input and output too.
#include "tests/e2e/harness.h"

#include <memory>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/lock_holder.h"

namespace e2e {
namespace {

// The clock stands still, so every call draws the same spins.
const char *const stopped_clock = "2026-12-22 10:00:00";

std::string control (bool door32, const std::string &extra)
{
  return std::string ("SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\n")
         // The telnet caller through the internal driver, the other through FOSSIL.
         + (door32 ? "BBSTYPE DOOR32\r\nBBSPATH \r\nINTERNAL\r\n"
                   : "BBSTYPE DOORSYS\r\nBBSPATH NODE1\\\r\n")
         + "TURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\nLOGFILE node.log\r\n" + extra;
}

// A caller with the given minutes left.
std::string door_sys (int minutes)
{
  return "COM1:\r\n19200\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\nmary smith\r\n"
         "Springfield, IL\r\n217 555-0134\r\n217 555-0199\r\n\r\n30\r\n12\r\n12-21-26\r\n"
         + std::to_string (minutes * 60) + "\r\n" + std::to_string (minutes)
         + "\r\nGR\r\n25\r\nN\r\n1,2,3\r\n1\r\n12-31-99\r\n1\r\nY\r\n0\r\n0\r\n0\r\n999\r\n";
}

// A telnet caller on descriptor 5.
std::string door32_sys (int minutes)
{
  return "2\r\n5\r\n38400\r\nSynchronet BBS 3.19\r\n17\r\nJohn Smith\r\njsmith\r\n50\r\n"
         + std::to_string (minutes) + "\r\n1\r\n1\r\n";
}

bool at_prompt (const screen_t &s)
{
  return s.text_at (12, 23, 21) == "Your Bet (0=Quit): $ " && s.cursor_row == 12
         && s.cursor_col == 44;
}

// A screen's rows with their colours, and the cursor.
std::string shown (const screen_t &s)
{
  std::string out;
  for (int r = 1; r <= s.rows; r++)
    out += s.colour_runs (r) + "\n";
  return out + "cursor " + std::to_string (s.cursor_row) + "," + std::to_string (s.cursor_col);
}

// What a call showed and sent.
struct call_t {
  std::vector<std::string> screens;  // banner, title, menu, after a bet, top scores
  std::string bytes;
  std::string log;
};

class caller_terminals : public testing::TestWithParam<line_t> {
protected:
  temp_dir_t dir;
  std::unique_ptr<program_t> door;

  // A call with the clock stopped, or with the minutes left and a clock of
  // its own; a window of the size given, a telnet client of the kind given.
  void start (const std::string &extra, caller_terminal_t terminal, int minutes = 45,
              const char *faketime = stopped_clock, int rows = 25, int cols = 80,
              telnet_client_t client = telnet_client_t::no_naws)
  {
    bool door32 = GetParam () == line_t::socket;
    dir.copy_demo ();
    dir.remove ("node.log");
    dir.remove ("rvscore.dat");
    dir.write ("ROLVAN1.CTL", control (door32, extra));
    if (door32)
      dir.write ("DOOR32.SYS", door32_sys (minutes));
    else
      dir.write ("node1/door.sys", door_sys (minutes));
    launch_t how;
    how.args = {"1"};
    how.line = GetParam ();
    how.console = console_t::named;
    how.faketime = faketime;
    if (faketime == stopped_clock)
      how.env = {{"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
    how.caller_terminal = terminal;
    how.rows = rows;
    how.cols = cols;
    how.caller_telnet = client;
    if (door32) {
      how.com = 9;  // set by the harness, never used: DOOR32.SYS names the handle
      how.socket_fd = 5;
    }
    door = std::make_unique<program_t> (dir, how);
  }

  void to_title (const std::string &extra, caller_terminal_t terminal, int rows, int cols,
                 telnet_client_t client, call_t &out, bool note = false);

  bool wait_caller (const std::string &text)
  {
    return door->wait_for_text (caller, text);
  }

  // From the menu: the quit questions answered No, and the last Enter.
  void quit ()
  {
    door->type (caller, "q");
    ASSERT_TRUE (wait_caller ("View Top Scores for this week [Y/n]?")) << door->dump (caller);
    door->type (caller, "n");
    ASSERT_TRUE (wait_caller ("View Weekly Top Winners [Y/n]?")) << door->dump (caller);
    door->type (caller, "n");
    ASSERT_TRUE (wait_caller ("Press ENTER to return to")) << door->dump (caller);
    door->type (caller, "\r");
    EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (caller);
  }

  // One call through the title, the menu, a pause, the bet prompt, the
  // machine and the quit questions, with `keys` typed before every answer
  // and in the middle of the bet; what the caller received.
  void call_with_keys (const std::string &extra, caller_terminal_t terminal,
                       const std::string &keys, std::string &out)
  {
    start (extra, terminal);
    ASSERT_TRUE (wait_caller ("Press ENTER:")) << door->dump (caller);
    door->type (caller, keys + "\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    door->type (caller, keys + "t");
    ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &s) {
      return s.contains ("This weeks top ten scores are:") && s.contains ("Press ENTER:");
    })) << door->dump (caller);
    door->type (caller, keys + "\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    door->type (caller, keys + "p");
    ASSERT_TRUE (wait_caller ("to last you until next monday.")) << door->dump (caller);
    door->type (caller, keys + "\r");
    ASSERT_TRUE (door->wait_for (caller, at_prompt)) << door->dump (caller);
    door->type (caller, keys + "5" + keys + "00\r");
    ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &s) {
      return at_prompt (s) && s.text_at (5, 33, 7) == "Turn 2 ";
    })) << door->dump (caller);
    door->type (caller, keys + "0\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    door->type (caller, keys + "q");
    ASSERT_TRUE (wait_caller ("View Top Scores for this week [Y/n]?")) << door->dump (caller);
    door->type (caller, keys + "n");
    ASSERT_TRUE (wait_caller ("View Weekly Top Winners [Y/n]?")) << door->dump (caller);
    door->type (caller, keys + "n");
    ASSERT_TRUE (wait_caller ("Press ENTER to return to")) << door->dump (caller);
    door->type (caller, keys + "\r");
    EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (caller);
    out = door->caller_bytes ();
  }

  // From the menu to the machine's prompt after one bet.
  void play_one_bet ()
  {
    door->type (caller, "p");
    ASSERT_TRUE (wait_caller ("to last you until next monday.")) << door->dump (caller);
    door->type (caller, "\r");
    ASSERT_TRUE (door->wait_for (caller, at_prompt)) << door->dump (caller);
    door->type (caller, "100\r");
    ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &s) {
      return at_prompt (s) && s.text_at (5, 33, 7) == "Turn 2 ";
    })) << door->dump (caller);
  }

  // One call through the places compared; the screens as the caller saw them.
  void call (const std::string &extra, caller_terminal_t terminal, call_t &out)
  {
    start (extra, terminal);
    ASSERT_TRUE (wait_caller ("Press ENTER:")) << door->dump (caller);
    out.screens.push_back ("");
    for (const screen_t &s : door->history (caller))
      if (s.contains ("PORTICO door library"))
        out.screens.back () = shown (s);
    out.screens.push_back (shown (door->screen (caller)));
    door->type (caller, "\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    out.screens.push_back (shown (door->screen (caller)));
    ASSERT_NO_FATAL_FAILURE (play_one_bet ());
    out.screens.push_back (shown (door->screen (caller)));
    door->type (caller, "0\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    door->type (caller, "t");
    ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &s) {
      return s.contains ("This weeks top ten scores are:") && s.contains ("Press ENTER:");
    })) << door->dump (caller);
    out.screens.push_back (shown (door->screen (caller)));
    door->type (caller, "\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    ASSERT_NO_FATAL_FAILURE (quit ());
    out.bytes = door->caller_bytes ();
    out.log = dir.read ("node.log").value_or ("");
  }
};

// The call's last bytes with TERMINAL UTF8 or AUTO: the terminal's own
// colours on a fresh line.
const std::string clean_end = "\x1b[0m\r\n";

// An AUTO caller's bytes as the design sends them: the background each
// reset carries for AUTO callers and the clean line at the end taken out.
std::string design_form (const std::string &bytes)
{
  static const std::regex reset_with_background ("\x1b\\[0;(3[0-7]);4[0-7]m");
  std::string design = std::regex_replace (bytes, reset_with_background, "\x1b[0;$1m");
  if (design.ends_with (clean_end))
    design.resize (design.size () - clean_end.size ());
  return design;
}

const char *const place_names[] = {"banner", "title", "menu", "after a bet", "top scores"};

TEST_P (caller_terminals, auto_shows_every_terminal_the_design_s_screens)
{
  call_t design;
  ASSERT_NO_FATAL_FAILURE (call ("", caller_terminal_t::bbs, design));
  EXPECT_EQ (design.log.find ("Terminal"), std::string::npos) << design.log;

  // The probe's own bytes: ESC[6n at the start of the line, after a UTF-8
  // sequence, after a form feed and in the far corner, then back home; on
  // the telnet line the request for the window (which the client refuses)
  // first.
  const std::string asked = GetParam () == line_t::socket ? "\xff\xfd\x1f" : "";
  const std::string probe = asked + "\r\x1b[6n\xc3\xa9\x1b[6n\r  \r \x0c\x1b[6n"
                            "\x1b[999;999H\x1b[6n\r\x1b[1;1H";
  struct {
    const char *name;
    caller_terminal_t terminal;
    std::string log;
    std::string bytes_before_the_design;  // empty: the bytes are not in the design's form
  } cases[] = {
    {"ANSI-BBS", caller_terminal_t::bbs,
     "Terminal AUTO: a byte a character, form feed clears, window 80x25; code page 437", probe},
    {"UTF-8 xterm", caller_terminal_t::xterm,
     "Terminal AUTO: UTF-8, form feed does not clear, window 80x25; UTF-8", ""},
    {"silent", caller_terminal_t::silent, "Terminal AUTO: no answer; code page 437",
     asked + "\r\x1b[6n\r    \r"},
    // The report comes while the banner is shown: it answers no prompt.
    {"late", caller_terminal_t::late, "Terminal AUTO: no answer; code page 437",
     asked + "\r\x1b[6n\r    \r"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.name);
    call_t got;
    ASSERT_NO_FATAL_FAILURE (call ("TERMINAL AUTO\r\n", c.terminal, got));
    for (std::size_t i = 0; i < design.screens.size (); i++)
      EXPECT_EQ (got.screens[i], design.screens[i]) << place_names[i];
    EXPECT_NE (got.log.find (c.log), std::string::npos) << got.log;
    if (!c.bytes_before_the_design.empty ()) {
      EXPECT_NE (design_form (got.bytes), got.bytes);
      EXPECT_EQ (design_form (got.bytes), c.bytes_before_the_design + design.bytes);
    }
  }

  call_t cp437;
  ASSERT_NO_FATAL_FAILURE (call ("TERMINAL CP437\r\n", caller_terminal_t::bbs, cp437));
  EXPECT_EQ (cp437.bytes, design.bytes);
}

// The terminal settings and terminals whose callers get the background with
// every reset.
struct background_case {
  const char *name;
  const char *key;
  caller_terminal_t terminal;
};

const background_case background_cases[] = {
  {"UTF8", "TERMINAL UTF8\r\n", caller_terminal_t::xterm},
  {"AUTO on a UTF-8 terminal", "TERMINAL AUTO\r\n", caller_terminal_t::xterm},
  {"AUTO on an ANSI-BBS terminal", "TERMINAL AUTO\r\n", caller_terminal_t::bbs},
};

// One attribute sequence (ESC [ parameters m) of the caller's bytes.
struct sgr_t {
  std::size_t at;
  std::string parameters;
};

std::vector<sgr_t> sgr_sequences (const std::string &bytes)
{
  std::vector<sgr_t> found;
  for (std::size_t i = 0; i + 1 < bytes.size (); i++) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[')
      continue;
    std::size_t end = i + 2;
    while (end < bytes.size () && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
      end++;
    if (end < bytes.size () && bytes[end] == 'm')
      found.push_back ({i, bytes.substr (i + 2, end - i - 2)});
  }
  return found;
}

// True when the parameters reset the attributes (an empty field or 0) and no
// background 40-47 follows the last reset.
bool leaves_the_background (const std::string &parameters)
{
  bool leaves = false;
  std::istringstream fields (parameters);
  for (std::string f; std::getline (fields, f, ';');) {
    if (f.empty () || f == "0")
      leaves = true;
    else if (f.size () == 2 && f[0] == '4' && f[1] >= '0' && f[1] <= '7')
      leaves = false;
  }
  // getline gives no field for an empty text or after a last ";": both end
  // in an empty field, a reset.
  return leaves || parameters.empty () || parameters.back () == ';';
}

TEST_P (caller_terminals, every_reset_carries_the_background_and_a_white_terminal_shows_the_design)
{
  for (const background_case &c : background_cases) {
    SCOPED_TRACE (c.name);
    start (c.key, c.terminal);
    // Each place of the call and where its bytes end.
    std::vector<std::pair<const char *, std::size_t>> places;
    auto reached = [&] (const char *name) {
      places.emplace_back (name, door->caller_bytes ().size ());
    };
    ASSERT_TRUE (wait_caller ("Press ENTER:")) << door->dump (caller);
    reached ("title");
    door->type (caller, "\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    reached ("menu");
    door->type (caller, "o");
    ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &s) {
      return s.contains ("Odds Chart for Rolvan Slot Machine") && s.contains ("Press ENTER:");
    })) << door->dump (caller);
    reached ("odds chart");
    door->type (caller, "\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    door->type (caller, "i");
    ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &s) {
      return s.contains ("best score of all time") && s.contains ("Press ENTER:");
    })) << door->dump (caller);
    reached ("instructions");
    door->type (caller, "\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    ASSERT_NO_FATAL_FAILURE (play_one_bet ());
    const std::string to_play_screen = door->caller_bytes ();
    reached ("play screen");
    door->type (caller, "0\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    ASSERT_NO_FATAL_FAILURE (quit ());
    reached ("quit questions and farewell");

    // The clean line's reset at the very end is meant to give the terminal
    // its own colours.
    std::string bytes = door->caller_bytes ();
    if (bytes.ends_with (clean_end))
      bytes.resize (bytes.size () - clean_end.size ());
    int left = 0;
    for (const sgr_t &sgr : sgr_sequences (bytes)) {
      if (!leaves_the_background (sgr.parameters))
        continue;
      std::size_t p = 0;
      while (p + 1 < places.size () && sgr.at >= places[p].second)
        p++;
      ADD_FAILURE () << "ESC[" << sgr.parameters << "m at byte " << sgr.at << ", in the "
                     << places[p].first << ", leaves the background to the terminal";
      if (++left == 5)
        break;
    }

    // The play screen on a terminal of light grey on black and on one of
    // black on white: the same cells in the same colours.
    bool bbs = c.terminal == caller_terminal_t::bbs;
    terminal_t dark (25, 80, bbs), light (25, 80, bbs, true);
    dark.feed (to_play_screen);
    light.feed (to_play_screen);
    ASSERT_TRUE (at_prompt (dark.screen ())) << dark.screen ().text ();
    EXPECT_EQ (shown (light.screen ()), shown (dark.screen ()));
  }
}

// How a call ends with the caller still there.
enum class end_t { after_play, without_play, time_limit, in_use };

TEST_P (caller_terminals, every_end_leaves_the_terminal_s_own_colours_on_a_fresh_line)
{
  const struct {
    const char *name;
    end_t how;
  } ends[] = {
    {"normal end after play", end_t::after_play},
    {"normal end without play", end_t::without_play},
    {"time-limit end", end_t::time_limit},
    {"in-use farewell", end_t::in_use},
  };
  for (const background_case &c : background_cases)
    for (const auto &e : ends) {
      SCOPED_TRACE (std::string (c.name) + ", " + e.name);
      std::unique_ptr<lock_holder> other_node;
      if (e.how == end_t::in_use) {
        // A game on node 3 holds the flag.
        other_node = std::make_unique<lock_holder> (dir.path ("rvinuse.flg"), "JANE DOE 3\r\n");
        ASSERT_TRUE (other_node->held ());
      }
      if (e.how == end_t::time_limit)
        start (c.key, c.terminal, 1, "+0 x60");
      else
        start (c.key, c.terminal);
      if (e.how == end_t::time_limit || e.how == end_t::in_use) {
        EXPECT_EQ (door->wait_exit (30), exit_t::code (0)) << door->dump (caller);
        EXPECT_TRUE (door->seen (caller, e.how == end_t::in_use ? "is being used by JANE DOE"
                                                                : "(*** Time limit exceeded ***)"))
          << door->dump (caller);
      } else {
        ASSERT_TRUE (wait_caller ("Press ENTER:")) << door->dump (caller);
        door->type (caller, "\r");
        ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
        if (e.how == end_t::after_play) {
          ASSERT_NO_FATAL_FAILURE (play_one_bet ());
          door->type (caller, "0\r");
          ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
        }
        ASSERT_NO_FATAL_FAILURE (quit ());
      }
      EXPECT_TRUE (door->seen (caller, "Back to Rolvan Demo BBS we go!")) << door->dump (caller);
      const std::string bytes = door->caller_bytes ();
      EXPECT_TRUE (bytes.ends_with (clean_end))
        << testing::PrintToString (bytes.substr (bytes.size () < 40 ? 0 : bytes.size () - 40));
    }
}

// What today's keyboards send for the keys that are neither text nor
// arrows: F1-F12, Home, End, Insert, Delete, PgUp, PgDn, some with Shift,
// Alt or Ctrl.
const char *const function_keys[] = {
  "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS",
  "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~",
  "\x1b[H", "\x1b[1~", "\x1bOH", "\x1b[F", "\x1b[4~", "\x1bOF",
  "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~",
  "\x1b[1;5P", "\x1b[1;2Q", "\x1b[15;5~", "\x1b[24;2~", "\x1b[1;3H", "\x1b[3;2~", "\x1b[6;5~",
};

// The settings and terminals of the key tests.
const background_case key_cases[] = {
  {"CP437", "TERMINAL CP437\r\n", caller_terminal_t::bbs},
  {"UTF8", "TERMINAL UTF8\r\n", caller_terminal_t::xterm},
  {"AUTO", "TERMINAL AUTO\r\n", caller_terminal_t::xterm},
};

TEST_P (caller_terminals, function_keys_are_keys_never_text_or_commands)
{
  std::string all;
  for (const char *k : function_keys)
    all += k;
  for (const background_case &c : key_cases) {
    SCOPED_TRACE (c.name);
    std::string plain, with_keys;
    ASSERT_NO_FATAL_FAILURE (call_with_keys (c.key, c.terminal, "", plain));
    ASSERT_NO_FATAL_FAILURE (call_with_keys (c.key, c.terminal, all, with_keys));
    EXPECT_EQ (with_keys, plain);
  }
}

// A bet typed with the left arrow in it: with TERMINAL UTF8 or AUTO the
// arrow is no key of the line; with CP437 it stands in it as a dot, as the
// design has it, and the bet is no bet.
TEST_P (caller_terminals, an_arrow_in_a_bet_as_the_terminal_setting_says)
{
  for (const background_case &c : key_cases) {
    SCOPED_TRACE (c.name);
    bool cp437 = c.terminal == caller_terminal_t::bbs;
    start (c.key, c.terminal);
    ASSERT_TRUE (wait_caller ("Press ENTER:")) << door->dump (caller);
    door->type (caller, "\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    door->type (caller, "p");
    ASSERT_TRUE (wait_caller ("to last you until next monday.")) << door->dump (caller);
    door->type (caller, "\r");
    ASSERT_TRUE (door->wait_for (caller, at_prompt)) << door->dump (caller);
    const std::size_t mark = door->caller_bytes ().size ();
    door->type (caller, "5\x1b[D00\r");
    if (cp437) {
      ASSERT_TRUE (door->wait_for_bytes ("5.00")) << door->dump (caller);
    } else {
      ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &s) {
        return at_prompt (s) && s.text_at (5, 33, 7) == "Turn 2 ";
      })) << door->dump (caller);
      EXPECT_EQ (door->screen (caller).text_at (18, 8, 3), "500") << door->dump (caller);
    }
    door->type (caller, "0\r");
    ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
    EXPECT_EQ (door->seen (caller, "Turn 2 "), !cp437) << door->dump (caller);
    // What the line echoed.
    EXPECT_TRUE (door->caller_bytes ().substr (mark).starts_with (cp437 ? "5.00" : "500"));
    ASSERT_NO_FATAL_FAILURE (quit ());
  }
}

// The caller's bytes up to the title's prompt, at a caller whose window is
// rows x cols; the call log.
void caller_terminals::to_title (const std::string &extra, caller_terminal_t terminal, int rows,
                                 int cols, telnet_client_t client, call_t &out, bool note)
{
  start (extra, terminal, 45, stopped_clock, rows, cols, client);
  // A note on the window waits for a key.
  if (note) {
    ASSERT_TRUE (door->wait_for_seen (caller, "Press any key: ")) << door->dump (caller);
    // The caller has it before him until he answers.
    EXPECT_TRUE (door->screen (caller).contains ("Rolvan is drawn for 80x24 or more."))
        << door->dump (caller);
    door->type (caller, " ");
  }
  ASSERT_TRUE (door->wait_for_seen (caller, "Press ENTER:")) << door->dump (caller);
  out.bytes = door->caller_bytes ();
  std::size_t prompt = out.bytes.find ("Press ENTER: ");
  ASSERT_NE (prompt, std::string::npos);
  out.bytes.resize (prompt);
  door->hang_up ();
  door->wait_exit ();
  out.log = dir.read ("node.log").value_or ("");
}

TEST_P (caller_terminals, a_window_below_80x24_is_named_before_the_title)
{
  bool telnet = GetParam () == line_t::socket;
  struct {
    const char *name;
    int rows, cols;
    caller_terminal_t terminal;
    telnet_client_t client;
    bool telnet_only;
    const char *log;
    const char *note;  // nullptr: none
  } cases[] = {
    {"72x20 ANSI-BBS", 20, 72, caller_terminal_t::bbs, telnet_client_t::no_naws, false,
     "Terminal AUTO: a byte a character, form feed clears, window 72x20; code page 437",
     "Your window is 72x20; Rolvan is drawn for 80x24 or more."},
    {"72x20 UTF-8 xterm", 20, 72, caller_terminal_t::xterm, telnet_client_t::no_naws, false,
     "Terminal AUTO: UTF-8, form feed does not clear, window 72x20; UTF-8",
     "Your window is 72x20; Rolvan is drawn for 80x24 or more."},
    {"80x23 is a row short", 23, 80, caller_terminal_t::bbs, telnet_client_t::no_naws, false,
     "window 80x23; code page 437", "Your window is 80x23; Rolvan is drawn for 80x24 or more."},
    {"80x24", 24, 80, caller_terminal_t::bbs, telnet_client_t::no_naws, false,
     "Terminal AUTO: a byte a character, form feed clears, window 80x24; code page 437",
     nullptr},
    {"120x40", 40, 120, caller_terminal_t::xterm, telnet_client_t::no_naws, false,
     "Terminal AUTO: UTF-8, form feed does not clear, window 120x40; UTF-8", nullptr},
    // The client's NAWS alone, from a terminal that never answers a report.
    {"NAWS 72x20", 20, 72, caller_terminal_t::silent, telnet_client_t::naws, true,
     "Terminal AUTO: no answer, window 72x20; code page 437",
     "Your window is 72x20; Rolvan is drawn for 80x24 or more."},
    {"NAWS 120x40", 40, 120, caller_terminal_t::silent, telnet_client_t::naws, true,
     "Terminal AUTO: no answer, window 120x40; code page 437", nullptr},
  };
  for (auto &c : cases) {
    if (c.telnet_only && !telnet)
      continue;
    SCOPED_TRACE (c.name);
    call_t design, got;
    ASSERT_NO_FATAL_FAILURE (
        to_title ("TERMINAL CP437\r\n", c.terminal, c.rows, c.cols, c.client, design));
    ASSERT_NO_FATAL_FAILURE (
        to_title ("TERMINAL AUTO\r\n", c.terminal, c.rows, c.cols, c.client, got, c.note != nullptr));
    EXPECT_NE (got.log.find (c.log), std::string::npos) << got.log;
    std::size_t at = got.bytes.find ("Your window is");
    if (!c.note) {
      EXPECT_EQ (at, std::string::npos) << got.bytes;
      continue;
    }
    // The line in plain text right after the probe, held until a key and its
    // prompt then blanked, then the game as usual.
    std::string line = std::string (c.note) + "\r\nPress any key: \r" + std::string (15, ' ') + "\r";
    if (at == std::string::npos) {
      ADD_FAILURE () << "no line: " << got.bytes;
      continue;
    }
    EXPECT_EQ (got.bytes.substr (at, line.size ()), line);
    std::string probe_end = got.bytes.substr (0, at);
    std::size_t last_query = probe_end.rfind ("\x1b[6n");
    EXPECT_NE (last_query, std::string::npos);
    EXPECT_EQ (probe_end.find ('m', last_query), std::string::npos) << probe_end;
    if (c.terminal != caller_terminal_t::xterm) {
      EXPECT_EQ (design_form (got.bytes.substr (at + line.size ())), design.bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P (lines, caller_terminals, testing::Values (line_t::pty, line_t::socket),
                          [] (const testing::TestParamInfo<line_t> &info) {
                            return info.param == line_t::pty ? "pty" : "door32_telnet";
                          });

// Bets typed as today's terminals send them, on each kind of line.
class bet_keys : public caller_terminals {};

TEST_P (bet_keys, del_is_backspace_and_cr_lf_one_enter)
{
  start ("", caller_terminal_t::bbs);
  ASSERT_TRUE (wait_caller ("Press ENTER:")) << door->dump (caller);
  door->type (caller, "\r\n");
  ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
  door->type (caller, "p");
  ASSERT_TRUE (wait_caller ("to last you until next monday.")) << door->dump (caller);
  door->type (caller, "\r\n");
  ASSERT_TRUE (door->wait_for (caller, at_prompt)) << door->dump (caller);
  struct {
    const char *typed;
    const char *bet;
    int turn;
  } bets[] = {
    {"19\x7f" "0\r", "10 ", 2},
    {"100\r\n", "100", 3},
  };
  for (auto &b : bets) {
    SCOPED_TRACE (b.bet);
    door->type (caller, b.typed);
    std::string turn = "Turn " + std::to_string (b.turn) + " ";
    ASSERT_TRUE (door->wait_for (caller, [&turn] (const screen_t &s) {
      return at_prompt (s) && s.text_at (5, 33, turn.size ()) == turn;
    })) << door->dump (caller);
    EXPECT_EQ (door->screen (caller).text_at (18, 8, 3), b.bet) << door->dump (caller);
  }
  door->type (caller, "0\r\n");
  ASSERT_TRUE (wait_caller ("Please enter your selection:")) << door->dump (caller);
  door->type (caller, "q");
  ASSERT_TRUE (wait_caller ("View Top Scores for this week [Y/n]?")) << door->dump (caller);
}

INSTANTIATE_TEST_SUITE_P (lines, bet_keys,
                          testing::Values (line_t::stdio, line_t::pty, line_t::socket),
                          [] (const testing::TestParamInfo<line_t> &info) {
                            return info.param == line_t::stdio ? "stdio"
                                   : info.param == line_t::pty ? "pty"
                                                               : "door32_telnet";
                          });

}  // namespace
}  // namespace e2e
