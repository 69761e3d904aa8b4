// The installer's form for many nodes: the NODES grammar and the other
// parameters, the --set lines in a control file, the files written from
// FILE, from the node's own file or from a new node's lines, the one start
// script for every node, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "install/nodes_form.h"
#include "install/nodes_options.h"
#include "platform/runtime.h"
#include "tests/install/install_fixture.h"

namespace {

const std::string new_node_lines =
  "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE RBBS\r\nBBSPATH \r\n"
  "TURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n";

struct nodes_case {
  const char *text;
  std::vector<int> nodes;  // empty: refused
};

const nodes_case nodes_cases[] = {
  {"1", {1}},
  {"99", {99}},
  {"07", {7}},
  {"1-4", {1, 2, 3, 4}},
  {"3-3", {3}},
  {"1,3,5-8", {1, 3, 5, 6, 7, 8}},
  {"5-6,1,2-5", {1, 2, 3, 4, 5, 6}},
  {"", {}},
  {"0", {}},
  {"100", {}},
  {"1-100", {}},
  {"4-1", {}},
  {"1,", {}},
  {",1", {}},
  {"1,,2", {}},
  {"1-", {}},
  {"-3", {}},
  {"1-2-3", {}},
  {"1 2", {}},
  {"x", {}},
  {"+1", {}},
  {"1;rm", {}},
};

TEST (node_list, forms_good_and_bad)
{
  for (const nodes_case &c : nodes_cases) {
    std::vector<int> nodes = {42};
    EXPECT_EQ (parse_node_list (c.text, nodes), !c.nodes.empty ()) << "'" << c.text << "'";
    if (!c.nodes.empty ()) {
      EXPECT_EQ (nodes, c.nodes) << c.text;
    }
  }
}

struct options_case {
  std::vector<std::string> args;
  std::string wrong;  // empty: taken
};

TEST (nodes_options, parameters_taken_and_refused)
{
  const options_case cases[] = {
    {{"--nodes", "1-2"}, ""},
    {{"--nodes=1-2", "--from=a.ctl", "--set=MULTINODE"}, ""},
    {{"--set", "LOGFILE rolvan%N.log", "--nodes", "2", "--set", "TURNS 9", "--from", "x"}, ""},
    {{"--bogus"}, "unknown option '--bogus'"},
    {{"--nodes", "1", "-x"}, "unknown option '-x'"},
    {{"--nodes", "1", "extra"}, "unexpected parameter 'extra'"},
    {{"/L"}, "unexpected parameter '/L'"},
    {{"--nodes"}, "--nodes needs a value"},
    {{"--nodes", "1", "--set"}, "--set needs a value"},
    {{"--from", "a.ctl"}, "--nodes is missing"},
    {{"--nodes", "1", "--nodes", "2"}, "--nodes is given twice"},
    {{"--nodes", "1", "--from", "a", "--from", "b"}, "--from is given twice"},
    {{"--nodes", "1", "--from="}, "--from needs a file"},
    {{"--nodes", "0-3"}, "--nodes 0-3: not a node, a range or a list of nodes 1 to 99"},
    {{"--nodes", "1", "--set", ""}, "--set '': not a line KEY VALUE (a key of letters and digits)"},
    {{"--nodes", "1", "--set", " TURNS 9"}, "--set ' TURNS 9': not a line KEY VALUE (a key of letters and digits)"},
    {{"--nodes", "1", "--set", "TURNS=9"}, "--set 'TURNS=9': not a line KEY VALUE (a key of letters and digits)"},
    {{"--nodes", "1", "--set", "; note"}, "--set '; note': not a line KEY VALUE (a key of letters and digits)"},
    {{"--nodes", "1", "--set", "TURNS 9\nMONEY 1"},
     "--set 'TURNS 9\nMONEY 1': not a line KEY VALUE (a key of letters and digits)"},
  };
  for (const options_case &c : cases) {
    nodes_request request;
    EXPECT_EQ (parse_nodes_options (c.args, request), c.wrong) << testing::PrintToString (c.args);
  }
  nodes_request request;
  ASSERT_EQ (parse_nodes_options ({"--set", "A 1", "--nodes", "3,1", "--set=B", "--from", "x.ctl"},
                                  request), "");
  EXPECT_EQ (request.nodes, (std::vector<int> {1, 3}));
  EXPECT_TRUE (request.from_given);
  EXPECT_EQ (request.from, "x.ctl");
  EXPECT_EQ (request.sets, (std::vector<std::string> {"A 1", "B"}));
}

struct sets_case {
  const char *name;
  std::string base;
  std::vector<std::string> sets;
  int node;
  std::string text;
};

const sets_case sets_cases[] = {
  {"replaced_in_place", "BBSNAME x\r\nTURNS 20\r\nCOLOR1\r\n", {"TURNS 9"}, 1,
   "BBSNAME x\r\nTURNS 9\r\nCOLOR1\r\n"},
  {"added_at_the_end", "BBSNAME x\r\nCOLOR1\r\n", {"MULTINODE"}, 1,
   "BBSNAME x\r\nCOLOR1\r\nMULTINODE\r\n"},
  {"node_in_the_value", "TURNS 20\r\n", {"LOGFILE /var/log/rolvan%N.log", "BBSPATH /srv/bbs/node%N/%N"}, 12,
   "TURNS 20\r\nLOGFILE /var/log/rolvan12.log\r\nBBSPATH /srv/bbs/node12/12\r\n"},
  {"key_upper_cased_value_as_given", "bbsname old\r\n", {"bbsName  The %n Board "}, 3,
   "BBSNAME  The %n Board \r\n"},
  {"later_lines_of_the_key_go", "TURNS 1\r\n; keep\r\nturns 2\r\nTURNS3\r\n", {"TURNS 9"}, 1,
   "TURNS 9\r\n; keep\r\n"},
  {"a_runtime_key_by_its_first_word_only", "COMPORT 1\r\nCOMPORTX 2\r\n", {"COMPORT 2"}, 1,
   "COMPORT 2\r\nCOMPORTX 2\r\n"},
  {"comments_and_other_keys_stay", "; node %N\r\nINACTIVITY 300\r\n", {"MONEY 1000"}, 1,
   "; node %N\r\nINACTIVITY 300\r\nMONEY 1000\r\n"},
  {"the_last_set_of_a_key_wins", "TURNS 20\r\n", {"TURNS 5", "TURNS 6"}, 1, "TURNS 6\r\n"},
  {"lf_lines_come_out_cr_lf", "TURNS 20\nCOLOR1\n", {}, 1, "TURNS 20\r\nCOLOR1\r\n"},
  {"empty_base", "", {"MULTINODE"}, 1, "MULTINODE\r\n"},
};

void PrintTo (const sets_case &c, std::ostream *os) { *os << c.name; }

class set_lines_test : public ::testing::TestWithParam<sets_case> {};

TEST_P (set_lines_test, in_the_file)
{
  const sets_case &c = GetParam ();
  EXPECT_EQ (node_control_text (c.base, c.sets, c.node), c.text);
}

INSTANTIATE_TEST_SUITE_P (lines, set_lines_test, ::testing::ValuesIn (sets_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

// The form in the test's temporary directory.
class nodes_form_test : public install_test {
 protected:
  nodes_result run (const std::vector<std::string> &args)
  {
    nodes_request request;
    EXPECT_EQ (parse_nodes_options (args, request), "");
    return write_nodes (request);
  }
};

TEST_F (nodes_form_test, each_file_from_its_own_else_a_new_nodes_lines)
{
  put_file ("rolvan2.CTL", "; node two\r\nTURNS 7\r\n");
  nodes_result r = run ({"--nodes", "1-3", "--set", "MULTINODE", "--set", "LOGFILE rv%N.log"});
  EXPECT_EQ (r.code, 0) << r.err;
  EXPECT_EQ (r.err, "");
  // The existing file keeps its own name.
  EXPECT_EQ (r.out, "ROLVAN1.ctl\nrolvan2.CTL\nROLVAN3.ctl\nrolvan.sh\n");
  EXPECT_EQ (file_bytes ("ROLVAN1.ctl"), new_node_lines + "MULTINODE\r\nLOGFILE rv1.log\r\n");
  EXPECT_EQ (file_bytes ("rolvan2.CTL"), "; node two\r\nTURNS 7\r\nMULTINODE\r\nLOGFILE rv2.log\r\n");
  EXPECT_EQ (file_bytes ("ROLVAN3.ctl"), new_node_lines + "MULTINODE\r\nLOGFILE rv3.log\r\n");
  EXPECT_FALSE (file_there ("ROLVAN2.ctl"));
}

TEST_F (nodes_form_test, every_file_from_one)
{
  put_file ("base.ctl", "BBSTYPE DOOR32\r\nTURNS 7\r\n");
  put_file ("ROLVAN2.ctl", "TURNS 1\r\n");
  nodes_result r = run ({"--nodes", "2,4", "--from", "base.ctl", "--set", "BBSPATH /srv/node%N/"});
  EXPECT_EQ (r.code, 0) << r.err;
  EXPECT_EQ (r.out, "ROLVAN2.ctl\nROLVAN4.ctl\nrolvan.sh\n");
  EXPECT_EQ (file_bytes ("ROLVAN2.ctl"), "BBSTYPE DOOR32\r\nTURNS 7\r\nBBSPATH /srv/node2/\r\n");
  EXPECT_EQ (file_bytes ("ROLVAN4.ctl"), "BBSTYPE DOOR32\r\nTURNS 7\r\nBBSPATH /srv/node4/\r\n");
  EXPECT_EQ (file_bytes ("base.ctl"), "BBSTYPE DOOR32\r\nTURNS 7\r\n");
}

// The script runs the node of its first argument, the first node without
// one; the rest of its arguments go to the door as they are.
TEST_F (nodes_form_test, one_start_script_for_every_node)
{
  std::filesystem::create_directory ("bin");
  put_file ("bin/rolvan-install", "");
  put_file ("bin/rolvan", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
  ASSERT_EQ (chmod ("bin/rolvan", 0755), 0);
  std::string installer = dir_.path ("bin/rolvan-install");
  const char *argv[] = {installer.c_str (), nullptr};
  set_params_for_test (1, argv);
  nodes_result r = run ({"--nodes", "3-5"});
  ASSERT_EQ (r.code, 0) << r.err;
  std::string door_dir = std::filesystem::canonical (dir_.path ()).string ();
  EXPECT_EQ (file_bytes ("rolvan.sh"),
             "#!/bin/sh\ncd '" + door_dir + "' || exit 1\nnode=\"${1:-3}\"\n"
             "if [ \"$#\" -gt 0 ]; then shift; fi\nexec '" + door_dir + "/bin/rolvan' \"$node\" \"$@\"\n");
  struct stat st;
  ASSERT_EQ (stat ("rolvan.sh", &st), 0);
  EXPECT_EQ (st.st_mode & 07777, 0755u);

  struct { const char *args, *seen; } runs[] = {
    {"", "[3]"},
    {" 5", "[5]"},
    {" 4 /B38400 '/P/srv/my bbs'", "[4][/B38400][/P/srv/my bbs]"},
    {" '5;touch x' '$(id)'", "[5;touch x][$(id)]"},
  };
  for (const auto &c : runs) {
    std::string command = "cd / && sh '" + door_dir + "/rolvan.sh'" + c.args;
    FILE *p = popen (command.c_str (), "r");
    ASSERT_NE (p, nullptr);
    char buffer[256];
    std::string out;
    while (std::fgets (buffer, sizeof buffer, p) != nullptr)
      out += buffer;
    EXPECT_EQ (pclose (p), 0) << c.args;
    EXPECT_EQ (out, c.seen) << c.args;
  }
  EXPECT_FALSE (file_there ("x"));
}

// A file the form would write that more than one file answers to, or that
// the write rule refuses, or a FILE that cannot be read: named, nothing written.
TEST_F (nodes_form_test, a_refused_file_is_named_and_nothing_written)
{
  struct {
    const char *name;
    std::vector<std::string> args;
    std::function<void ()> plant;
    std::string err;
  } cases[] = {
    {"two_names", {"--nodes", "1-2"},
     [] { put_file ("ROLVAN2.ctl", "A\r\n"); put_file ("ROLVAN2.CTL", "B\r\n"); },
     "ERROR: ROLVAN2.CTL and ROLVAN2.ctl differ only in case: keep one of them\n"},
    {"link_out", {"--nodes", "1-2"},
     // A stand-in for a system file: never a link to the machine's own.
     [] {
       std::filesystem::create_directory ("elsewhere");
       put_file ("elsewhere/passwd", "root:x:0:0\n");
       ASSERT_EQ (symlink ("elsewhere/passwd", "ROLVAN2.ctl"), 0);
     },
     "ERROR: ROLVAN2.ctl is a symbolic link out of this directory: not written\n"},
    {"script_not_regular", {"--nodes", "1"},
     [] { ASSERT_EQ (mkfifo ("rolvan.sh", 0644), 0); },
     "ERROR: rolvan.sh is not a regular file: not written\n"},
    {"from_missing", {"--nodes", "1", "--from", "none.ctl"}, [] {},
     "ERROR: none.ctl: No such file or directory\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.name);
    for (const auto &e : std::filesystem::directory_iterator ("."))
      std::filesystem::remove_all (e.path ());
    c.plant ();
    std::vector<std::string> before;
    for (const auto &e : std::filesystem::directory_iterator ("."))
      before.push_back (e.path ().filename ().string () + "=" + (e.is_regular_file () ? file_bytes (e.path ()) : ""));
    nodes_result r = run (c.args);
    EXPECT_EQ (r.code, 1);
    EXPECT_EQ (r.out, "");
    EXPECT_EQ (r.err, c.err);
    std::vector<std::string> after;
    for (const auto &e : std::filesystem::directory_iterator ("."))
      after.push_back (e.path ().filename ().string () + "=" + (e.is_regular_file () ? file_bytes (e.path ()) : ""));
    EXPECT_EQ (after, before);
  }
}

}  // namespace
