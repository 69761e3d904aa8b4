// Door start-up and the runtime's exit procedure.
#include "door/door_start.h"

#include "door/control_file.h"
#include "door/output.h"
#include "door/watchdogs.h"
#include "tests/door/door_test_support.h"

namespace {

using door_test::door_fixture;
using door_test::screen_text;
using door_test::write_lines;

// Each test writes a drop file when the caller is remote, then calls start, which writes the
// control file and runs door_start, and checks the outcome in door_state, fake_port and the local
// screen. These are globals reset once per test, so a test that starts the door several times must
// reset them itself.
class door_start_test : public door_fixture {
 protected:
  void SetUp () override
  {
    // The base set-up resets the Door state, so the name is assigned after it.
    door_fixture::SetUp ();
    door_state.door_name = "Rolvan";
  }
  // A DOOR.SYS for a caller on COM2, by default at 2400, with ANSI.
  static void write_door_sys (const std::string &name = "john smith", const std::string &speed = "2400")
  {
    // The reader goes by line position: 1 is the port, 5 the speed, 10 the name, 15 the access
    // level, 19 the minutes and 20 the graphics. The empty lines hold the others in place.
    write_lines ("DOOR.SYS", { "COM2:", "", "", "", speed, "", "", "", "",
                               name, "", "", "", "", "20", "", "", "", "45", "GR" });
  }
  static void start (const std::vector<std::string> &control)
  {
    // A key typed ahead: a local call has a keyboard to play on.
    kbd_push_for_test (" ");
    // Written in upper case but opened as rolvan1.CTL, so every start also needs a file lookup
    // that ignores case.
    write_lines ("ROLVAN1.CTL", control);
    door_start ("rolvan1.CTL");
  }
  static bool shown (const std::string &text)
  {
    return screen_text ().find (text) != std::string::npos;
  }
};

// Does nothing; only its address matters, to tell whether it was saved and put back.
void earlier_exit_procedure () {}

TEST_F (door_start_test, local_start)
{
  set_exit_proc (earlier_exit_procedure);
  // This key, the stacked answers and the time adjustment are leftovers that the start has to
  // clear.
  door_state.pending_key = 'x';
  door_state.stacked_input = "a;b";
  door_state.time_adjust = 8;
  start ({ "BBSTYPE SYSOP", "SYSOPFIRST Ann", "SYSOPLAST Lee" });
  const door_state_t &d = door_state;
  EXPECT_EQ (get_exit_proc (), door_shutdown);
  // The start saves the procedure it displaces, and door_shutdown puts it back at the end of this
  // test.
  EXPECT_EQ (d.previous_exit, earlier_exit_procedure);
  EXPECT_EQ (d.user_first_name, "ANN");
  EXPECT_EQ (d.user_last_name, "LEE");
  EXPECT_TRUE (d.local_mode);
  EXPECT_TRUE (d.colour);
  EXPECT_TRUE (d.time_check_on);
  EXPECT_TRUE (d.more_on);
  EXPECT_TRUE (d.status_pending);
  EXPECT_EQ (d.time_adjust, 0);
  EXPECT_EQ (d.pending_key, 0);
  EXPECT_EQ (d.stacked_input, "");
  EXPECT_EQ (d.node, 1);
  EXPECT_EQ (d.screen_rows, 25);
  // The window stops one row above the 25th, which keeps the status row out of scrolling.
  EXPECT_EQ (crt_window_bottom (), 24);
  EXPECT_EQ (fake_port.sent, "");
  EXPECT_EQ (fake_port.open_port, 0);
  EXPECT_TRUE (shown ("Software....: Sysop"));
  EXPECT_TRUE (shown ("PORTICO"));
  EXPECT_TRUE (shown ("5.01"));
  EXPECT_TRUE (shown ("3-10-92"));
  EXPECT_TRUE (door_text_stream.is_open ());
  elapsed_time e = door_elapsed_time ();
  EXPECT_EQ (e.hours * 60 + e.minutes, 0);

  door_shutdown ();
  EXPECT_EQ (get_exit_proc (), earlier_exit_procedure);
}

TEST_F (door_start_test, remote_caller_with_door_sys)
{
  write_door_sys ();
  start ({ "BBSTYPE DOORSYS", "COMPORT 4" });
  const door_state_t &d = door_state;
  EXPECT_FALSE (d.local_mode);
  // The drop file's COM2 wins over COMPORT 4 from the control file.
  EXPECT_EQ (d.com_port, 2);
  EXPECT_EQ (fake_port.open_port, 2);
  EXPECT_EQ (fake_port.speed, 2400);
  EXPECT_TRUE (fake_port.fossil);
  EXPECT_EQ (d.user_first_name, "JOHN");
  EXPECT_EQ (d.time_limit, 45);
  // The normal colours come first, then the banner.
  EXPECT_TRUE (fake_port.sent.starts_with ("\x1b[0;37m\x1b[40m\r\n")) << fake_port.sent;
  EXPECT_NE (fake_port.sent.find ("PORTICO"), std::string::npos);
  EXPECT_FALSE (shown ("Fossil was not initialized"));
  // The information screen and the drop-file message stay on the local screen.
  EXPECT_EQ (fake_port.sent.find ("Baud rate"), std::string::npos);
  EXPECT_TRUE (shown ("   Baud rate: 2400"));

  door_shutdown ();
  EXPECT_EQ (fake_port.open_port, 2);  // the FOSSIL keeps the caller's port
}

// The speed the port is given, and whether it keeps its own because the
// speed chosen is above what its 16-bit field holds.
TEST_F (door_start_test, port_speed_from_the_drop_file_or_lockbaud)
{
  // The speed wanted is the chosen one modulo 65536: 115200 - 65536 = 49664, and 65536 itself
  // gives 0. 57600 still fits and passes unchanged. LOCKBAUD replaces the drop file's speed before
  // this cut, so 38400 rescues a 115200 caller.
  const struct {
    const char *drop_speed, *lockbaud;
    int speed;
    bool kept;
  } cases[] = {
    {"2400", nullptr, 2400, false},
    {"57600", nullptr, 57600, false},
    {"115200", nullptr, 49664, true},
    {"115200", "LOCKBAUD 38400", 38400, false},
    {"38400", "LOCKBAUD 115200", 49664, true},
    {"38400", "LOCKBAUD 65536", 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (std::string (c.drop_speed) + " " + (c.lockbaud ? c.lockbaud : ""));
    // The fixture resets only once per test, so each case clears the state and the port of the one
    // before.
    door_state_reset ();
    fake_port.reset ();
    write_door_sys ("john smith", c.drop_speed);
    std::vector<std::string> control = { "BBSTYPE DOORSYS", "INTERNAL" };
    // A null lockbaud means that the control file has no such line.
    if (c.lockbaud)
      control.push_back (c.lockbaud);
    start (control);
    EXPECT_EQ (fake_port.speed, c.speed);
    EXPECT_EQ (fake_port.speed_kept, c.kept);
    // Takes door_shutdown off again; otherwise the next start would find it installed as the
    // earlier exit procedure.
    door_shutdown ();
  }
}

TEST_F (door_start_test, locked_speed_and_internal_driver)
{
  write_door_sys ();
  start ({ "BBSTYPE DOORSYS", "LOCKBAUD 19200", "INTERNAL" });
  EXPECT_EQ (fake_port.speed, 19200);
  EXPECT_FALSE (fake_port.fossil);
  EXPECT_EQ (fake_port.open_port, 2);
  door_shutdown ();
  EXPECT_EQ (fake_port.open_port, 0);  // the UART is given back at exit
}

TEST_F (door_start_test, fossil_warning_when_the_port_does_not_open)
{
  // COLOR leaves the FOSSIL driver in use, so a failed open is reported; INTERNAL has already
  // chosen the other driver and gets no such advice.
  const std::pair<const char *, bool> cases[] = { { "COLOR", true }, { "INTERNAL", false } };
  for (const auto &[key, warned] : cases) {
    door_state_reset ();
    fake_port.reset ();
    fake_port.open_ok = false;
    // shown searches the whole screen, so the first case's warning must be gone before the second
    // case looks for its absence.
    crt_clr_scr ();
    write_door_sys ();
    speaker_clear_events ();
    start ({ "BBSTYPE DOORSYS", key });
    // The line break in the text matches because screen_text ends every row with one: the warning
    // fills two rows.
    EXPECT_EQ (shown ("Fossil was not initialized properly! You should change to INTERNAL\ncommunications routines."), warned) << key;
    bool waited = false;
    // One delay of 1000 among the recorded events is enough; it gives the caller time to read the
    // warning.
    for (const speaker_event &e : speaker_events ())
      waited = waited || e == speaker_event{ speaker_op::delay, 1000 };
    EXPECT_EQ (waited, warned) << key;
    // Removes the exit procedure directly, without running door_shutdown on a port that never
    // opened.
    set_exit_proc (nullptr);
  }
}

TEST_F (door_start_test, names_are_cut_and_node_zero_is_one)
{
  // Both names are 35 letters long, five over the 30 that are kept, and come out in upper case.
  write_door_sys (std::string (35, 'a') + " " + std::string (35, 'b'));
  door_test::set_params ({ "1", "/N0" });
  start ({ "BBSTYPE DOORSYS" });
  EXPECT_EQ (door_state.user_first_name, std::string (30, 'A'));
  EXPECT_EQ (door_state.user_last_name, std::string (30, 'B'));
  EXPECT_EQ (door_state.node, 1);
}

TEST_F (door_start_test, big_screen_moves_the_status_row)
{
  start ({ "BBSTYPE SYSOP", "43LINE" });
  // Compared with the screen's own row count, not with 43, as the test relies only on it being
  // above 25.
  EXPECT_EQ (door_state.screen_rows, crt_rows ());
  EXPECT_GT (crt_rows (), 25);
  EXPECT_EQ (crt_window_bottom (), crt_rows () - 1);
  door_shutdown ();
  // The shutdown must also return the screen to the 80-column mode it had before.
  EXPECT_EQ (crt_mode (), crt_mode_co80);
}

}  // namespace
