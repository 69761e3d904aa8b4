// The harness's own checks: the caller's adapter as a BBS terminal shows bytes,
// colours read back as PC colours, and the process side (ptys, socket, exit
// codes, signals, terminal modes, faketime) against small shell programs.
#include "tests/e2e/harness.h"

#include <csignal>

#include <gtest/gtest.h>

namespace e2e {
namespace {

// One row of the adapter table: each case is fed to a terminal of its own, so no cursor position
// or colour carries over from one case to the next.
struct shown_case {
  const char *name;
  // A std::string with its own length, since one case holds a NUL byte that would cut a C string
  // short.
  std::string bytes;     // what the door sends
  int row;               // the row looked at
  const char *text;      // what the row shows (UTF-8)
};

// Bytes from the caller's line and what a BBS terminal shows for them.
const shown_case bbs_cases[] = {
  {"plain text", "hello", 1, "hello"},
  {"line drawing", "\xda\xc4\xbf\r\n\xb3 \xb3", 2, "│ │"},
  {"bytes 128-159 are letters, not controls", "\x80\x81\x9b\x9c\x9f", 1, "Çü¢£ƒ"},
  {"control codes show their glyphs", "\x01\x02\x0e\x1a\x1b\x1b\x7f", 1, "☺☻♫→"},
  {"the block characters", "\xb0\xb1\xb2\xdb\xfe", 1, "░▒▓█■"},
  {"form feed clears and homes", "first\r\nsecond\fX", 1, "X"},
  {"form feed leaves nothing below", "first\r\nsecond\fX", 2, ""},
  {"backspace moves left", "ab\bc", 1, "ac"},
  {"tab goes to column 9", "a\tb", 1, "a       b"},
  {"carriage return and line feed", "one\r\ntwo", 2, "two"},
  {"bell shows nothing", "a\ab", 1, "ab"},
  {"NUL shows nothing", std::string ("a\0b", 3), 1, "ab"},
  {"cursor positioning", "\x1b[3;5Hx", 3, "    x"},
  {"clear screen sequence", "old\x1b[2J\x1b[1;1Hnew", 1, "new"},
  {"high bytes after a sequence", "\x1b[0;1;33m\xcd\xcd", 1, "══"},
};

TEST (harness_adapter, shows_bytes_as_a_bbs_terminal)
{
  for (const auto &c : bbs_cases) {
    terminal_t t (25, 80, true);
    t.feed (c.bytes);
    EXPECT_EQ (t.screen ().row_text (c.row), c.text) << c.name;
  }
}

// The five parts break escape sequences at awkward places: after a lone ESC, after the bracket,
// and inside the number 31. Joined up they print R in bold red, clear the screen, go home and
// print z and a line character.
TEST (harness_adapter, sequences_split_between_reads_still_work)
{
  terminal_t t (25, 80, true);
  for (std::string part : {"ab\x1b", "[", "1;3", "1mR\x1b[2", "J\x1b[Hz\xc4"})
    t.feed (part);
  screen_t s = t.screen ();
  EXPECT_EQ (s.row_text (1), "z─");
  // Clearing the screen does not reset the colour, so z is still bold red: 4 for red plus 8 for
  // bold.
  EXPECT_EQ (s.cell (1, 1).fg, 12);
}

// The way back from the screen to byte codes: glyphs of control codes such as 0x01 must give their
// own code again, not the 0 that stands for a character without one.
TEST (harness_adapter, cells_give_code_page_437_codes)
{
  terminal_t t (25, 80, true);
  t.feed ("\xda\xc4\x80\x01\x7f A");
  screen_t s = t.screen ();
  const uint8_t want[] = {0xda, 0xc4, 0x80, 0x01, 0x7f, ' ', 'A'};
  for (int i = 0; i < 7; i++)
    EXPECT_EQ (s.cell (1, i + 1).ch, want[i]) << "column " << i + 1;
}

// Two bells come before the word and two after it, so neither a run of bells nor text between them
// may lose one.
TEST (harness_adapter, bells_are_counted)
{
  terminal_t t (25, 80, true);
  t.feed ("\a\aERROR\a\a");
  EXPECT_EQ (t.bells (), 4);
}

// Both texts arrive in a single feed, so the terminal has to record the screen before the form
// feed acts, not just when the feed ends. Tests that look for short-lived screens depend on this.
TEST (harness_adapter, a_cleared_screen_stays_in_the_history)
{
  terminal_t t (25, 80, true);
  t.feed ("short-lived\fnext screen");
  bool found = false;
  for (const auto &s : t.history ())
    found = found || s.contains ("short-lived");
  EXPECT_TRUE (found);
  EXPECT_FALSE (t.screen ().contains ("short-lived"));
}

TEST (harness_adapter, a_long_history_keeps_its_newest_screens)
{
  terminal_t t (25, 80, true);
  // 500 past the limit, so that the oldest screens have to be dropped at least once.
  size_t screens = terminal_t::history_limit + 500;
  for (size_t i = 0; i < screens; i++)
    t.feed ("\f" + std::to_string (i));
  EXPECT_LE (t.history ().size (), terminal_t::history_limit);
  // 4500 feeds plus the blank start make 4501. The sum holds only if a feed adds exactly one
  // screen: the blank moment between the form feed and the digits must not be recorded as another.
  EXPECT_EQ (t.history_dropped () + t.history ().size (), screens + 1);  // and the first, blank one
  EXPECT_TRUE (t.history ().back ().contains (std::to_string (screens - 1)));
}

// ANSI and PC colours number red and blue the other way round: ANSI 34 (blue) is PC 1 and ANSI 31
// (red) is PC 4. Bold adds 8 to the foreground, so 1;34 reads as 9, and reverse video turns 7 on 0
// into 0 on 7.
struct colour_case {
  const char *sequence;
  int fg, bg;
};

// ANSI colour requests as the door sends them, and the PC colours they are.
const colour_case colour_cases[] = {
  {"\x1b[0;30m", 0, 0}, {"\x1b[0;34m", 1, 0}, {"\x1b[0;32m", 2, 0}, {"\x1b[0;36m", 3, 0},
  {"\x1b[0;31m", 4, 0}, {"\x1b[0;35m", 5, 0}, {"\x1b[0;33m", 6, 0}, {"\x1b[0;37m", 7, 0},
  {"\x1b[0;1;30m", 8, 0}, {"\x1b[0;1;34m", 9, 0}, {"\x1b[1;32m", 10, 0}, {"\x1b[1;36m", 11, 0},
  {"\x1b[1;31m", 12, 0}, {"\x1b[1;35m", 13, 0}, {"\x1b[1;33m", 14, 0}, {"\x1b[1;37m", 15, 0},
  {"\x1b[91m", 12, 0}, {"\x1b[0;37;44m", 7, 1}, {"\x1b[0;30;47m", 0, 7}, {"\x1b[0;33;41m", 6, 4},
  {"\x1b[0m", 7, 0}, {"\x1b[0;7m", 0, 7},
};

TEST (harness_adapter, colours_read_back_as_pc_colours)
{
  for (const auto &c : colour_cases) {
    terminal_t t (25, 80, true);
    t.feed (std::string (c.sequence) + "X");
    const cell_t &k = t.screen ().cell (1, 1);
    EXPECT_EQ (k.fg, c.fg) << c.sequence + 1;
    EXPECT_EQ (k.bg, c.bg) << c.sequence + 1;
  }
}

// The leading blanks get no mark because the background stays black. The last two blanks are kept
// and marked {0,7}, since their grey background shows; the untouched black cells after them are
// trimmed.
TEST (harness_adapter, colour_runs_mark_each_change)
{
  terminal_t t (25, 80, true);
  t.feed ("   \x1b[1;37m[\x1b[1;31mP\x1b[1;37m]\x1b[1;36mlay  x\x1b[0;30;47m  ");
  EXPECT_EQ (t.screen ().colour_runs (1), "   {15}[{12}P{15}]{11}lay  x{0,7}  ");
}

// ---------------------------------------------------------------- processes

launch_t shell (std::string script)
{
  // The script runs as sh -c, and the other settings keep their defaults: the console is the
  // controlling terminal and there is no caller. Tests change the returned value before starting
  // the program.
  launch_t how;
  how.program = "/bin/sh";
  how.args = {"-c", script};
  return how;
}

TEST (harness_process, console_shows_output_and_takes_keys)
{
  temp_dir_t dir;
  program_t p (dir, shell ("printf 'ready \\033[1;31mX\\033[0m\\n'; read a; echo \"got [$a]\"; exit 3"));
  ASSERT_TRUE (p.wait_for_text (console, "ready X")) << p.dump (console);
  // "ready " takes six columns, so the X is in column 7; bold red reads as 12.
  EXPECT_EQ (p.screen (console).cell (1, 7).fg, 12);
  p.type (console, "mary ann\r");
  // The brackets come from the script, so the terminal's echo of the typed name cannot satisfy
  // this wait.
  EXPECT_TRUE (p.wait_for_text (console, "got [mary ann]")) << p.dump (console);
  EXPECT_EQ (p.wait_exit (), exit_t::code (3));
  EXPECT_TRUE (p.terminal_restored ());
}

// Raw mode hands over the key's bytes without waiting for a line end, and each dd takes one read
// of up to three bytes, the length of an arrow key's sequence.
TEST (harness_process, arrow_keys_follow_the_cursor_key_mode)
{
  temp_dir_t dir;
  // od shows the bytes typed: normal mode first, then application mode.
  program_t p (dir, shell ("stty raw -echo; printf 'A\\n'; dd bs=3 count=1 2>/dev/null | od -An -c;"
                           " printf '\\033[?1hB\\n'; dd bs=3 count=1 2>/dev/null | od -An -c; stty sane"));
  // The A is printed after stty, so once it shows, the terminal is raw and the key can be sent.
  ASSERT_TRUE (p.wait_for_text (console, "A"));
  p.key (console, key_t::up);
  ASSERT_TRUE (p.wait_for_text (console, "033   [   A")) << p.dump (console);
  // The mode switch precedes the B in the output, so a visible B means the emulator has taken the
  // switch and will send ESC O A.
  ASSERT_TRUE (p.wait_for_text (console, "B"));
  p.key (console, key_t::up);
  EXPECT_TRUE (p.wait_for_text (console, "033   O   A")) << p.dump (console);
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
}

// The counterpart of the restored check above: a program may exit with 0 and still leave the modes
// changed.
TEST (harness_process, terminal_left_raw_is_noticed)
{
  temp_dir_t dir;
  program_t p (dir, shell ("stty raw -echo; echo done"));
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
  EXPECT_FALSE (p.terminal_restored ());
}

TEST (harness_process, signals_and_deaths_are_reported)
{
  temp_dir_t dir;
  // With exec, sleep takes over the shell's process, so the signal reaches it directly and the
  // death is reported as a signal, not as a shell's exit code.
  program_t p (dir, shell ("echo waiting; exec sleep 30"));
  ASSERT_TRUE (p.wait_for_text (console, "waiting"));
  EXPECT_TRUE (p.running ());
  p.signal (SIGTERM);
  EXPECT_EQ (p.wait_exit (), exit_t::signal (SIGTERM));
  EXPECT_FALSE (p.running ());
}

TEST (harness_process, runs_in_the_directory_with_its_files)
{
  temp_dir_t dir;
  // The explicit length of 5 keeps the NUL and the b after it. The script then appends byte 0xff,
  // which makes the 6 bytes expected back.
  dir.write ("IN.TXT", std::string ("a\r\n\0b", 5));
  program_t p (dir, shell ("cat IN.TXT > OUT.TXT; printf '\\377' >> OUT.TXT; echo \"[$ROLVAN_TEST]\""));
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
  EXPECT_EQ (dir.read ("OUT.TXT"), std::string ("a\r\n\0b\xff", 6));
  EXPECT_FALSE (dir.read ("MISSING").has_value ());
  // An exact list, so the harness itself may not leave files in the program's directory.
  EXPECT_EQ (dir.list (), (std::vector<std::string> {"IN.TXT", "OUT.TXT"}));
}

TEST (harness_process, environment_is_minimal_and_set_by_the_test)
{
  temp_dir_t dir;
  launch_t how = shell ("echo \"[$TERM|$ROLVAN_X|$ROLVAN_CONSOLE]\"");
  how.env = {{"ROLVAN_X", "yes"}};
  program_t p (dir, how);
  // The empty last field shows that ROLVAN_CONSOLE is not given a value when the console is the
  // controlling terminal.
  EXPECT_TRUE (p.wait_for_text (console, "[xterm-256color|yes|]")) << p.dump (console);
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
}

TEST (harness_process, faketime_sets_the_clock)
{
  temp_dir_t dir;
  launch_t how = shell ("date '+%Y-%m-%d %H:%M'");
  how.faketime = "@1999-12-31 23:58:00";
  program_t p (dir, how);
  // The last digit of the minute is left out because the faked clock keeps running and may reach
  // 23:59 before date reads it.
  EXPECT_TRUE (p.wait_for_text (console, "1999-12-31 23:5")) << p.dump (console);
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
}

TEST (harness_process, a_faketime_file_sets_the_clock_while_it_runs)
{
  temp_dir_t dir;
  dir.write ("clock", "@2026-12-21 10:00:00");
  launch_t how = shell ("date '+[%H:%M]'; read x; date '+[%H:%M]'");
  how.faketime_file = dir.path ("clock");
  program_t p (dir, how);
  ASSERT_TRUE (p.wait_for_text (console, "[10:00]")) << p.dump (console);
  // The script is stopped at its read here, so the file is rewritten before the Enter lets the
  // second date run. The new time is earlier, which shows that the clock can also be set back.
  dir.write ("clock", "@2026-12-21 09:15:00");
  p.type (console, "\r");
  EXPECT_TRUE (p.wait_for_text (console, "[09:15]")) << p.dump (console);
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
}

TEST (harness_process, caller_on_a_socket)
{
  temp_dir_t dir;
  launch_t how = shell ("printf '\\014\\311\\315\\273 ok' >&5; read line <&5; echo \"[$line]\" >&5;"
                        " echo \"$ROLVAN_COM1\"");
  how.line = line_t::socket;
  how.console = console_t::none;
  program_t p (dir, how);
  ASSERT_TRUE (p.wait_for_text (caller, "╔═╗ ok")) << p.dump (caller);
  // A socket has no terminal processing to turn a carriage return into a newline, so the line feed
  // that ends the shell's read is sent directly.
  p.type (caller, "hi\n");
  EXPECT_TRUE (p.wait_for_bytes ("[hi]"));
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
  // The raw bytes keep the form feed and the code page 437 codes, while the screen shows them
  // converted.
  EXPECT_EQ (p.caller_bytes ().substr (0, 4), "\x0c\xc9\xcd\xbb");
  EXPECT_EQ (p.output (), "fd:5\n");
}

TEST (harness_process, caller_terminals_show_and_answer_as_their_kind)
{
  struct {
    caller_terminal_t terminal;
    std::string row1, row3, answer;  // the answer to ESC[6n as od shows it
  } cases[] = {
    // Form feed clears; the UTF-8 sequence shows as two characters.
    {caller_terminal_t::bbs, "├⌐", "", "033   [   1   ;   3   R"},
    // Form feed moves down a line; the UTF-8 sequence is one character.
    {caller_terminal_t::xterm, "ab", "  é", "033   [   3   ;   4   R"},
    {caller_terminal_t::silent, "├⌐", "", ""},
    {caller_terminal_t::late, "├⌐", "", "033   [   1   ;   3   R"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (static_cast<int> (c.terminal));
    temp_dir_t dir;
    // The line feed is bare, so an xterm goes from ab to row 2, column 3; the form feed takes it
    // to row 3, é fills column 3 and the report says 3;4. A BBS terminal clears, shows two
    // characters and reports 1;3. Either report is six bytes, which ends head; the two-second
    // limit leaves room for the late answer and ends the wait on the silent terminal.
    launch_t how = shell ("printf 'ab\\n\\014\\303\\251\\033[6n' >&5;"
                          " timeout 2 head -c 6 <&5 | od -An -c; echo end");
    how.line = line_t::socket;
    how.console = console_t::none;
    how.caller_terminal = c.terminal;
    program_t p (dir, how);
    ASSERT_TRUE (p.wait_for_output ("end")) << p.output ();
    screen_t s = p.screen (caller);
    EXPECT_EQ (s.row_text (1), c.row1) << s.text ();
    EXPECT_EQ (s.row_text (3), c.row3) << s.text ();
    // Without an answer od prints nothing, so the output must be exactly the final line.
    if (c.answer.empty ())
      EXPECT_EQ (p.output (), "end\n");
    else
      EXPECT_NE (p.output ().find (c.answer), std::string::npos) << p.output ();
    EXPECT_EQ (p.wait_exit (), exit_t::code (0));
  }
}

TEST (harness_process, caller_on_a_named_pty_and_console_named)
{
  temp_dir_t dir;
  // Both variables hold device paths, so the shell can open them by name, and each text must reach
  // its own screen.
  launch_t how = shell ("printf 'line' > \"$ROLVAN_COM2\"; printf 'console' > \"$ROLVAN_CONSOLE\"");
  how.line = line_t::pty;
  how.com = 2;
  how.console = console_t::named;
  program_t p (dir, how);
  EXPECT_TRUE (p.wait_for_text (caller, "line")) << p.dump (caller);
  EXPECT_TRUE (p.wait_for_text (console, "console")) << p.dump (console);
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
}

TEST (harness_process, caller_on_stdio_is_the_controlling_terminal)
{
  temp_dir_t dir;
  // The x on either side shows that the value is exactly stdio. The terminal test comes last, so
  // the script exits with 0 only when stdin is a terminal.
  launch_t how = shell ("printf 'x%sx' \"$ROLVAN_COM1\"; test -t 0 && printf ' tty'");
  how.line = line_t::stdio;
  program_t p (dir, how);
  EXPECT_TRUE (p.wait_for_text (caller, "xstdiox tty")) << p.dump (caller);
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
}

TEST (harness_process, typing_at_a_line_nobody_reads_fails_instead_of_hanging)
{
  temp_dir_t dir;
  // The script closes its end of the socket but lives on as sleep, so the failure comes from the
  // line and not from the program's end.
  launch_t how = shell ("exec 5>&-; echo closed; exec sleep 30");
  how.line = line_t::socket;
  program_t p (dir, how);
  ASSERT_TRUE (p.wait_for_text (console, "closed"));
  // Up to 100 blocks of 64 KiB are sent, so the test does not depend on the first call failing.
  EXPECT_ANY_THROW ({
    for (int i = 0; i < 100; i++)
      p.type (caller, std::string (65536, 'x'));
  });
  p.signal (SIGKILL);
  EXPECT_EQ (p.wait_exit (), exit_t::signal (SIGKILL));
}

// cat reads until the end of input, which comes when the harness closes its end; only then does
// the script go on to its last echo.
TEST (harness_process, hang_up_closes_the_line)
{
  temp_dir_t dir;
  launch_t how = shell ("echo on >&5; cat <&5 >/dev/null; echo hung up");
  how.line = line_t::socket;
  how.console = console_t::none;
  program_t p (dir, how);
  ASSERT_TRUE (p.wait_for_bytes ("on"));
  p.hang_up ();
  EXPECT_EQ (p.wait_exit (), exit_t::code (0));
  // No separate wait is needed, as wait_exit reads in the remaining output first.
  EXPECT_EQ (p.output (), "hung up\n");
}

}  // namespace
}  // namespace e2e
