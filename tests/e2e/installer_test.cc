// The installer end to end: rolvan-install on a pseudo-terminal in a
// temporary directory, its screens read back, the control file and the start
// script it writes checked byte for byte, and the door started by that script.
#include "tests/e2e/harness.h"

#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace e2e {
namespace {

const std::string ten_lines =
  "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE RBBS\r\nBBSPATH \r\n"
  "TURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n";

// A cell stretch of the console: from column col of row, the text (code page
// 437) in one colour.
struct cells_t {
  int row, col;
  std::string text;
  int fg, bg;
};

// One step of a script: wait until the console shows the prompt (code page
// 437) at row and column (no wait when it is empty), then type the keys.
struct step_t {
  int row, col;
  std::string prompt, keys;
};

// The fields from the door name to the FOSSIL question for a new game node
// (the control file created on Y).
const std::vector<step_t> common_fields = {
  {7, 13, "Please Enter the Door Program Name", "rolvan\r"},
  {8, 13, "Node:", "1\r"},
  {9, 8, "A Control File for this door/node was not found", "Y"},
  // The Enter after a one-key answer is the sysop confirming it: the empty
  // field that follows takes the name typed next.
  {7, 13, "Please Enter ComPort for this node.", "0\r"},
  {7, 13, "Please Enter SysOps FIRST Name", "JOHN\r"},
  {7, 13, "Please Enter SysOps LAST Name.", "SMITH\r"},
  {7, 13, "Please Enter BBS Name.", "THE BOARD\r"},
  {7, 13, "Please Enter Your BBS Type.", "8\r"},
  {7, 13, "Please Enter BBS DropFile Path.", "C:\\BBS\\NODE1\r"},
  {7, 13, "Do you have a MONO Monitor only?", "n"},
  {7, 13, "Do you use a Fossil Driver?", "n"},
};

// The four game fields taken as they stand.
const std::vector<step_t> kept_game_fields = {
  {7, 13, "Please Enter the Number of Turns", "\r"},
  {7, 13, "Please Enter Players Starting Money", "\r"},
  {7, 13, "Please Enter ANSI Bulletin", "\r"},
  {7, 13, "Please Enter ASCII Bulletin", "\r"},
};

// The installer running in its own directory.
class installer_e2e : public ::testing::Test {
 protected:
  void start ()
  {
    launch_t how;
    how.program = installer_program ();
    run_.reset (new program_t (dir_, how));
    ASSERT_TRUE (wait_text (7, 13, "Please Enter the Door Program Name")) << run_->dump (console);
  }

  // Waits until the console shows the text (code page 437) at row and column.
  bool wait_text (int row, int col, const std::string &text)
  {
    std::string utf8 = cp437_to_utf8 (text);
    return run_->wait_for (console, [&] (const screen_t &s) {
      return s.text_at (row, col, static_cast<int> (text.size ())) == utf8;
    });
  }

  // Checks the console's cells, text and colours.
  void expect_cells (const cells_t &c)
  {
    screen_t s = run_->screen (console);
    EXPECT_EQ (s.text_at (c.row, c.col, static_cast<int> (c.text.size ())), cp437_to_utf8 (c.text))
        << "row " << c.row << " col " << c.col << "\n" << run_->dump (console);
    for (int i = 0; i < static_cast<int> (c.text.size ()); i++) {
      const cell_t &cell = s.cell (c.row, c.col + i);
      EXPECT_EQ (cell.fg, c.fg) << "row " << c.row << " col " << c.col + i;
      EXPECT_EQ (cell.bg, c.bg) << "row " << c.row << " col " << c.col + i;
    }
  }

  // Plays a script, step by step.
  void play (const std::vector<step_t> &script)
  {
    for (const step_t &step : script) {
      if (!step.prompt.empty ()) {
        ASSERT_TRUE (wait_text (step.row, step.col, step.prompt)) << run_->dump (console);
      }
      if (!step.keys.empty ())
        run_->type (console, step.keys);
    }
  }

  // Answers the save question and the start-script question; the installer ends.
  void save_and_end (const char *save, const char *script)
  {
    ASSERT_NO_FATAL_FAILURE (play ({{8, 8, "Below is the choices you have made", save},
                                    {8, 8, "Create sample batchfile (Y/N)?", script}}));
    EXPECT_EQ (run_->wait_exit (), exit_t::code (0));
  }

  temp_dir_t dir_;
  std::unique_ptr<program_t> run_;
};

TEST_F (installer_e2e, frame_as_painted)
{
  start ();
  static const cells_t frame[] = {
    {1, 1, std::string (80, ' '), 14, 1},
    {2, 3, "\x12 \x12 \x12", 12, 1},
    {2, 75, "\x12 \x12", 12, 1},
    {3, 4, "-*-*-*-*-*-*-", 0, 1},
    {3, 17, "Install Program for Any Tavrix Door Programs", 14, 1},
    {3, 61, "-*-*-*-*-*-*-", 0, 1},
    {3, 77, "\x12", 12, 1},
    {5, 5, std::string (26, '\xdf') + " Data Entry Screen " + std::string (26, '\xdf'), 1, 6},
    {6, 5, std::string (71, ' '), 12, 6},
    {10, 5, std::string (71, '\xdc'), 1, 6},
    {11, 3, "\x12 \x12", 12, 1},
    {12, 5, std::string (29, '\xdf') + " Help Screen " + std::string (29, '\xdf'), 1, 7},
    {20, 5, std::string (71, ' '), 12, 7},
    {22, 5, std::string (71, '\xdc'), 1, 7},
    {23, 75, "\x12 \x12", 12, 1},
    {24, 1, std::string (80, ' '), 12, 1},
    {7, 13, "Please Enter the Door Program Name you are setting up.", 11, 6},
    {8, 13, "Door Name: ", 15, 6},
    {14, 8, "Enter the Name of the Door Program your are setting up.  Usualy", 0, 7},
  };
  // The console may be caught half painted: wait until every stretch shows.
  run_->wait_for (console, [&] (const screen_t &s) {
    for (const cells_t &c : frame)
      for (int i = 0; i < static_cast<int> (c.text.size ()); i++) {
        const cell_t &cell = s.cell (c.row, c.col + i);
        if (cell.fg != c.fg || cell.bg != c.bg)
          return false;
      }
    return true;
  });
  for (const cells_t &c : frame)
    expect_cells (c);
  screen_t s = run_->screen (console);
  EXPECT_EQ (s.cell (25, 1).bg, 0);
  EXPECT_EQ (s.cell (25, 80).bg, 0);
  ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "x\rq\r"}, {9, 8, "A Control File", "N"}}));
  EXPECT_EQ (run_->wait_exit (), exit_t::code (0));
  EXPECT_TRUE (dir_.list ().empty ());
}

TEST_F (installer_e2e, new_node_written_at_once_then_saved_with_start_script)
{
  start ();
  ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "\r"},  // an empty door name is asked again
                                 {0, 0, "", "rolvanx"},
                                 {8, 24, "ROLVAN ", "\r"},
                                 {8, 13, "Node:", "1\r"},
                                 {9, 8,
                                  "A Control File for this door/node was not found, create one (Y/N)?",
                                  ""}}));
  EXPECT_FALSE (dir_.exists ("ROLVAN1.ctl"));
  ASSERT_NO_FATAL_FAILURE (
      play ({{0, 0, "", "qY"}, {7, 13, "Please Enter ComPort for this node.", ""}}));
  EXPECT_EQ (dir_.read ("ROLVAN1.ctl"), ten_lines);

  ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "x"},
                                 {7, 13, "Please Enter SysOps FIRST Name", "John\r" "Smith\r" "The Board\r"},
                                 {17, 8, "5 = PHOENIX - Phoenix bbs", ""}}));
  expect_cells ({13, 8, "1 = RBBS - Rbbs-Pc version 16.1+ (uses DORINFOx.DEF)   ", 0, 7});
  expect_cells ({21, 8, "9 = SPITFIRE - Spitfires drop file (SFDOORS.DAT)", 0, 7});
  expect_cells ({21, 60, "0 = DOOR32", 0, 7});
  ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "ab"},
                                 {0, 0, "", "5"},
                                 {7, 13, "Please Enter BBS DropFile Path.", "/srv/BBS/node1\r" "y" "Y"},
                                 {7, 13, "Please Enter the Number of Turns", ""},
                                 {8, 28, "20", "\b\b7\r" "\b\b\b\b\b\b1234\r" "\r" "\r"}}));

  ASSERT_NO_FATAL_FAILURE (
      play ({{8, 8, "Below is the choices you have made, do you wish to save it (Y/N)?", ""}}));
  static const cells_t summary[] = {
    {7, 13, "It is Saving Time! (FINALLY! :{)  )", 11, 6},
    {14, 8, "    SysOp Name: John Smith", 0, 7},
    {15, 8, "       BBSNAME: The Board", 0, 7},
    {16, 8, "       ComPort: From DropFile Info. ", 0, 7},
    {16, 45, " Fossil Driver: Yes", 0, 7},
    {17, 8, "      BBS Type: PHOENIX", 0, 7},
    {17, 45, " Local Monitor: Mono ", 0, 7},
    {18, 8, " Turns per Day: 7", 0, 7},
    {18, 45, "Money per Week: 1234", 0, 7},
    {19, 8, " DropFile Path: /srv/BBS/node1/", 0, 7},
    {20, 8, " ANSI Bulletin: ", 0, 7},
    {21, 8, "ASCII Bulletin: ", 0, 7},
  };
  for (const cells_t &c : summary)
    expect_cells (c);
  save_and_end ("Y", "Y");

  EXPECT_EQ (dir_.read ("ROLVAN1.ctl"),
             "SYSOPFIRST John\r\nSYSOPLAST Smith\r\nBBSNAME The Board\r\nMONO\r\n"
             "BBSTYPE PHOENIX\r\nBBSPATH /srv/BBS/node1/\r\nTURNS 7\r\nMONEY 1234\r\n"
             "ANSBUL \r\nASCBUL \r\nCOLOR1\r\n");

  std::string door_dir = std::filesystem::canonical (dir_.path ()).string ();
  std::string bin_dir = std::filesystem::canonical (installer_program ()).parent_path ().string ();
  EXPECT_EQ (dir_.read ("rolvan.sh"),
             "#!/bin/sh\ncd '" + door_dir + "' || exit 1\nexec '" + bin_dir + "/rolvan' 1 \"$@\"\n");
  struct stat st;
  ASSERT_EQ (stat (dir_.path ("rolvan.sh").c_str (), &st), 0);
  EXPECT_EQ (st.st_mode & 07777, 0755u);

  // Started from another directory, the script runs the door in the door's
  // directory with node 1, which plays with the saved turns and money.
  launch_t how;
  how.program = "/bin/sh";
  how.args = {"-c", "cd / && exec \"$0\" /L", dir_.path ("rolvan.sh")};
  program_t door (dir_, how);
  ASSERT_TRUE (door.wait_for_text (console, "Local Logon", 20)) << door.dump (console);
  EXPECT_TRUE (door.wait_for_text (console, "(or leave blank for John Smith)"));
  door.type (console, "\r");
  ASSERT_TRUE (door.wait_for_text (console, "Press ENTER:")) << door.dump (console);
  door.type (console, "\r");
  EXPECT_TRUE (door.wait_for_text (console, "You have 7 turns left today and $1,234"))
      << door.dump (console);
  EXPECT_TRUE (dir_.exists ("rvinuse.flg"));  // the game's files are the door's
}

TEST_F (installer_e2e, final_lines_for_fossil_no_and_n_at_save)
{
  start ();
  ASSERT_NO_FATAL_FAILURE (play (common_fields));
  ASSERT_NO_FATAL_FAILURE (play (kept_game_fields));
  save_and_end ("Y", "N");
  EXPECT_EQ (dir_.read ("ROLVAN1.ctl"),
             "SYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nBBSTYPE DOORSYS\r\n"
             "BBSPATH C:\\BBS\\NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\n"
             "COLOR1\r\nINTERNAL\r\n");
  EXPECT_FALSE (dir_.exists ("rolvan.sh"));

  // Again, declining the save: the file keeps what it had.
  dir_.remove ("ROLVAN1.ctl");
  start ();
  ASSERT_NO_FATAL_FAILURE (play (common_fields));
  ASSERT_NO_FATAL_FAILURE (play (kept_game_fields));
  save_and_end ("N", "N");
  EXPECT_EQ (dir_.read ("ROLVAN1.ctl"), ten_lines);
}

TEST_F (installer_e2e, existing_file_pre_fills_fields)
{
  dir_.write ("ROLVAN1.ctl", "TURNS 7\r\nBBSNAME My BBS\r\nbbsname x\r\nMONEY 99\r\n");
  start ();
  // The empty fields after the one-key answers take a second Enter.
  ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "rolvan\r1\r"},
                                 {7, 13, "Please Enter ComPort for this node.", "3\r\r\r"},
                                 {7, 13, "Please Enter BBS Name.", ""},
                                 {8, 23, "My BBS ", "\r" "2" "\r\r" "n" "y"},
                                 {7, 13, "Please Enter the Number of Turns", ""},
                                 {8, 28, "7 ", "\r\r\r\r"}}));
  save_and_end ("Y", "n");
  EXPECT_EQ (dir_.read ("ROLVAN1.ctl"),
             "TURNS 7\r\nCOMPORT 3\r\nSYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME My BBS\r\n"
             "BBSTYPE QUICK\r\nBBSPATH \r\nMONEY 99\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n");
}

TEST_F (installer_e2e, rewrite_keeps_the_lines_it_does_not_ask_for)
{
  dir_.write ("ROLVAN1.ctl",
              "; the board's node 1\r\nSYSOPFIRST Mary\r\nBBSTYPE DOOR32\r\nLOGFILE rolvan1.log\r\n"
              "INACTIVITY 300\r\nBBSPATH /srv/bbs/node1/\r\nTURNS 9\r\nMONEY 1000\r\n");
  start ();
  // A pre-filled field takes the Enter after the one-key answer as today.
  ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "rolvan\r1\r"},
                                 {7, 13, "Please Enter ComPort for this node.", "0\r"},
                                 {7, 13, "Please Enter SysOps LAST Name.", "\r\r"},
                                 {7, 13, "Please Enter Your BBS Type.", ""},
                                 {21, 60, "0 = DOOR32", "0\r" "n" "y" "\r\r\r\r"},
                                 {8, 8, "Below is the choices you have made", ""}}));
  expect_cells ({17, 8, "      BBS Type: DOOR32", 0, 7});
  expect_cells ({14, 8, "    SysOp Name: Mary ", 0, 7});
  save_and_end ("Y", "N");
  EXPECT_EQ (dir_.read ("ROLVAN1.ctl"),
             "; the board's node 1\r\nSYSOPFIRST Mary\r\nSYSOPLAST \r\nBBSNAME \r\n"
             "BBSTYPE DOOR32\r\nLOGFILE rolvan1.log\r\nINACTIVITY 300\r\n"
             "BBSPATH /srv/bbs/node1/\r\nTURNS 9\r\nMONEY 1000\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n");
}

TEST_F (installer_e2e, other_door_skips_game_fields)
{
  start ();
  ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "abcdef\r3\r"},
                                 {9, 8, "A Control File", "y"},
                                 {7, 13, "Please Enter ComPort for this node.", ""}}));
  EXPECT_EQ (dir_.read ("ABCDEF3.ctl"),
             "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE RBBS\r\nBBSPATH \r\nCOLOR1\r\n");
  ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "0\r\r\r\r" "9" "/srv/bbs\r" "n" "y"},
                                 {8, 8, "Below is the choices you have made", ""}}));
  expect_cells ({18, 8, " DropFile Path: /srv/bbs/", 0, 7});
  EXPECT_EQ (run_->screen (console).row_text (19).find ("Turns"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE (
      play ({{0, 0, "", "Y"},
             {7, 13, "ABCDEF3.CTL Has been saved, create a sample batch file now?", "Y"}}));
  EXPECT_EQ (run_->wait_exit (), exit_t::code (0));
  EXPECT_EQ (dir_.read ("ABCDEF3.ctl"),
             "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE SPITFIRE\r\nBBSPATH /srv/bbs/\r\n"
             "COLOR1\r\n");
  std::optional<std::string> script = dir_.read ("abcdef.sh");
  ASSERT_TRUE (script.has_value ());
  EXPECT_NE (script->find ("/abcdef' 3 \"$@\"\n"), std::string::npos) << *script;
}

// The control file or the start script planted as a link out of the door's
// directory, or as no regular file (as a sysop running the installer as root
// could find them): the installer names it and writes neither file.
TEST_F (installer_e2e, a_file_it_would_write_that_leaves_the_directory_stops_it_with_nothing_written)
{
  struct {
    const char *name;  // planted
    bool pipe;         // a pipe, else a link to the file out of the directory
    const char *message;
  } cases[] = {
      {"ROLVAN1.CTL", false, "ERROR: ROLVAN1.CTL is a symbolic link out of this directory: not written"},
      {"rolvan.sh", false, "ERROR: rolvan.sh is a symbolic link out of this directory: not written"},
      {"ROLVAN1.CTL", true, "ERROR: ROLVAN1.CTL is not a regular file: not written"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.message);
    temp_dir_t outside;
    outside.write ("passwd", "root:x:0:0::/root:/bin/sh\n");
    for (const std::string &name : dir_.list ())
      dir_.remove (name);
    if (c.pipe) {
      ASSERT_EQ (mkfifo (dir_.path (c.name).c_str (), 0644), 0);
    } else {
      ASSERT_EQ (symlink (outside.path ("passwd").c_str (), dir_.path (c.name).c_str ()), 0);
    }
    ASSERT_NO_FATAL_FAILURE (start ());
    ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "rolvan\r1\r"}}));
    EXPECT_EQ (run_->wait_exit (), exit_t::code (1)) << run_->dump (console);
    EXPECT_TRUE (run_->seen (console, c.message)) << run_->dump (console);
    EXPECT_EQ (dir_.list (), std::vector<std::string> {c.name});
    EXPECT_EQ (outside.read ("passwd"), "root:x:0:0::/root:/bin/sh\n");
    EXPECT_EQ (outside.list (), std::vector<std::string> {"passwd"});
  }
}

TEST_F (installer_e2e, no_console_ends_at_once)
{
  launch_t how;
  how.program = installer_program ();
  how.console = console_t::none;
  program_t run (dir_, how);
  EXPECT_EQ (run.wait_exit (), exit_t::code (1));
  EXPECT_TRUE (run.wait_for_output ("run it in a terminal"));
  EXPECT_TRUE (dir_.list ().empty ());
}

TEST_F (installer_e2e, ctrl_c_ends_keeping_the_first_file)
{
  start ();
  ASSERT_NO_FATAL_FAILURE (
      play ({{0, 0, "", "rolvan\r1\rY0"}, {7, 13, "Please Enter SysOps FIRST Name", "Jo\x03"}}));
  EXPECT_EQ (run_->wait_exit (), exit_t::code (1));
  EXPECT_EQ (dir_.read ("ROLVAN1.ctl"), ten_lines);
  EXPECT_TRUE (run_->terminal_restored ());
}

TEST_F (installer_e2e, hang_up_ends_without_writing)
{
  start ();
  ASSERT_NO_FATAL_FAILURE (play ({{0, 0, "", "rolvan\r"}, {8, 13, "Node:", ""}}));
  run_->close_console ();
  EXPECT_EQ (run_->wait_exit (), exit_t::code (1));
  EXPECT_TRUE (dir_.list ().empty ());
}

// The form for many nodes, without a screen.
class installer_nodes_e2e : public ::testing::Test {
 protected:
  // Runs rolvan-install with the parameters to its end.
  exit_t run (const std::vector<std::string> &args, std::string &output)
  {
    launch_t how;
    how.program = installer_program ();
    how.console = console_t::none;
    how.args = args;
    program_t p (dir_, how);
    exit_t end = p.wait_exit ();
    output = p.output ();
    return end;
  }

  temp_dir_t dir_;
};

TEST_F (installer_nodes_e2e, three_nodes_and_one_start_script_for_them)
{
  std::string out;
  EXPECT_EQ (run ({"--nodes", "1-3", "--set", "MULTINODE"}, out), exit_t::code (0));
  EXPECT_EQ (out, "ROLVAN1.ctl\nROLVAN2.ctl\nROLVAN3.ctl\nrolvan.sh\n");
  EXPECT_EQ (dir_.list (),
             (std::vector<std::string> {"ROLVAN1.ctl", "ROLVAN2.ctl", "ROLVAN3.ctl", "rolvan.sh"}));
  for (const char *name : {"ROLVAN1.ctl", "ROLVAN2.ctl", "ROLVAN3.ctl"})
    EXPECT_EQ (dir_.read (name), ten_lines + "MULTINODE\r\n") << name;
  std::string door_dir = std::filesystem::canonical (dir_.path ()).string ();
  std::string bin_dir = std::filesystem::canonical (installer_program ()).parent_path ().string ();
  EXPECT_EQ (dir_.read ("rolvan.sh"),
             "#!/bin/sh\ncd '" + door_dir + "' || exit 1\nnode=\"${1:-1}\"\n"
             "if [ \"$#\" -gt 0 ]; then shift; fi\n"
             "exec '" + bin_dir + "/rolvan' \"$node\" \"$@\"\n");
  struct stat st;
  ASSERT_EQ (stat (dir_.path ("rolvan.sh").c_str (), &st), 0);
  EXPECT_EQ (st.st_mode & 07777, 0755u);

  // Started from another directory for node 2, the script runs the door on
  // node 2: it reads ROLVAN2.ctl, the only control file left.
  dir_.remove ("ROLVAN1.ctl");
  dir_.remove ("ROLVAN3.ctl");
  launch_t how;
  how.program = "/bin/sh";
  how.args = {"-c", "cd / && exec \"$0\" 2 /L", dir_.path ("rolvan.sh")};
  program_t door (dir_, how);
  EXPECT_TRUE (door.wait_for_text (console, "Local Logon", 20)) << door.dump (console);
}

TEST_F (installer_nodes_e2e, an_unknown_option_is_refused_with_the_usage)
{
  for (const std::vector<std::string> &args :
       {std::vector<std::string> {"--bogus"}, {"--nodes", "1-x"}, {"--nodes", "0"}, {"--set", "TURNS 9"}}) {
    SCOPED_TRACE (args.back ());
    std::string out;
    EXPECT_EQ (run (args, out), exit_t::code (2));
    EXPECT_EQ (out.rfind ("rolvan-install: ", 0), 0u) << out;
    EXPECT_NE (out.find ("\n\nUsage: rolvan-install\n"), std::string::npos) << out;
    EXPECT_NE (out.find ("--nodes NODES [--from FILE] [--set 'KEY VALUE']..."), std::string::npos);
    EXPECT_TRUE (dir_.list ().empty ());
  }
  std::string out;
  run ({"--bogus"}, out);
  EXPECT_EQ (out.substr (0, out.find ('\n')), "rolvan-install: unknown option '--bogus'");
}

// ROLVAN1.ctl as the installer writes it and ROLVAN1.CTL as a sysop adds it:
// the door and the installer, in either form, stop naming both, and neither
// file changes.
TEST_F (installer_nodes_e2e, two_control_files_of_one_name_stop_the_door_and_the_installer)
{
  dir_.copy_demo ();
  std::string added = *dir_.read ("ROLVAN1.CTL");
  dir_.write ("ROLVAN1.ctl", ten_lines);
  const std::string both = "ROLVAN1.CTL and ROLVAN1.ctl differ only in case: keep one of them";

  launch_t how;
  how.args = {"1"};
  how.console = console_t::none;
  program_t door (dir_, how);
  EXPECT_EQ (door.wait_exit (20), exit_t::code (0));
  std::string out = door.output ();
  EXPECT_NE (out.find ("ERROR: Configuration file, ROLVAN1.CTL, is more than one file!\n" + both),
             std::string::npos) << out;
  EXPECT_FALSE (dir_.exists ("rvinuse.flg"));

  EXPECT_EQ (run ({"--nodes", "1"}, out), exit_t::code (1));
  EXPECT_EQ (out, "ERROR: " + both + "\n");

  launch_t at_console;
  at_console.program = installer_program ();
  program_t installer (dir_, at_console);
  ASSERT_TRUE (installer.wait_for_text (console, "Please Enter the Door Program Name"))
      << installer.dump (console);
  installer.type (console, "rolvan\r1\r");
  EXPECT_EQ (installer.wait_exit (), exit_t::code (1));
  EXPECT_TRUE (installer.seen (console, "ERROR: " + both)) << installer.dump (console);

  EXPECT_EQ (dir_.read ("ROLVAN1.CTL"), added);
  EXPECT_EQ (dir_.read ("ROLVAN1.ctl"), ten_lines);
  EXPECT_FALSE (dir_.exists ("rolvan.sh"));
}

}  // namespace
}  // namespace e2e
