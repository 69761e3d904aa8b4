// Two binkd mailers on 127.0.0.1: their configurations, the servers started
// on free ports, a poll waited for on both sides.
#include "tests/e2e/binkd_pair.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {
namespace {

using steady = std::chrono::steady_clock;

const char *const addresses[2] = {"21:1/100", "21:1/101"};
const char *const names[2] = {"hub", "member"};

std::string file_text (const std::string &path)
{
  std::ifstream in (path, std::ios::binary);
  return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char> ());
}

// How many times the text occurs in the file.
int occurrences (const std::string &path, const std::string &text)
{
  const std::string all = file_text (path);
  int n = 0;
  for (std::size_t at = all.find (text); at != std::string::npos; at = all.find (text, at + 1))
    n++;
  return n;
}

// A port of 127.0.0.1 that nobody listens on now (0 when none is given).
int free_port ()
{
  const int s = ::socket (AF_INET, SOCK_STREAM, 0);
  if (s < 0)
    return 0;
  sockaddr_in a {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind (s, reinterpret_cast<sockaddr *> (&a), sizeof a) == 0
      && ::getsockname (s, reinterpret_cast<sockaddr *> (&a), &len) == 0)
    port = ntohs (a.sin_port);
  ::close (s);
  return port;
}

// Starts binkd with the words, in its own process group, standard input
// /dev/null and its console output appended to `output`.
int spawn (const std::vector<std::string> &args, const std::string &output)
{
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back (const_cast<char *> (a.c_str ()));
  argv.push_back (nullptr);
  const pid_t pid = ::fork ();
  if (pid == 0) {
    ::setpgid (0, 0);
    const int in = ::open ("/dev/null", O_RDONLY);
    const int out = ::open (output.c_str (), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || out < 0)
      ::_exit (127);
    ::dup2 (in, 0);
    ::dup2 (out, 1);
    ::dup2 (out, 2);
    ::execv (argv[0], argv.data ());
    ::_exit (127);
  }
  return pid;
}

// Waits for the child's end until the deadline: its wait status, or -1
// when it still runs.
int wait_until (int pid, steady::time_point deadline)
{
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid (pid, &status, WNOHANG);
    if (r == pid)
      return status;
    if (r < 0 || steady::now () >= deadline)
      return -1;
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
  }
}

// Ends a child of ours and its process group: SIGTERM, SIGKILL when it
// has not ended within five seconds.
void end_child (int pid)
{
  if (pid <= 0)
    return;
  ::kill (-pid, SIGTERM);
  if (wait_until (pid, steady::now () + std::chrono::seconds (5)) == -1) {
    ::kill (-pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
  }
}

}  // namespace

std::string binkd_program ()
{
  if (::access ("/usr/sbin/binkd", X_OK) == 0)
    return "/usr/sbin/binkd";
  const char *path = std::getenv ("PATH");
  std::stringstream dirs (path ? path : "");
  for (std::string dir; std::getline (dirs, dir, ':');)
    if (!dir.empty () && ::access ((dir + "/binkd").c_str (), X_OK) == 0)
      return dir + "/binkd";
  return "";
}

binkd_pair_t::binkd_pair_t (const std::string &root, const std::string &hub_password,
                            const std::string &member_password)
{
  for (int i = 0; i < 2; i++) {
    binkd_node_t &n = nodes_[i];
    n.address = addresses[i];
    n.dir = (fs::path (root) / names[i]).string ();
    n.config = n.dir + "/binkd.cfg";
    n.outbound = n.dir + "/outbound";
    n.inbound = n.dir + "/inbound";
    n.inbound_nonsecure = n.dir + "/inbound-nonsecure";
    n.log = n.dir + "/binkd.log";
    n.pid_file = n.dir + "/binkd.pid";
    n.password = i == 0 ? hub_password : member_password;
    for (const std::string &d : {n.outbound, n.inbound, n.inbound_nonsecure})
      fs::create_directories (d);
  }
}

binkd_pair_t::~binkd_pair_t ()
{
  stop ();
}

// The configuration as a sysop writes it after Debian's /etc/binkd/binkd.cfg,
// with the test's paths and ports (the README's league section shows the
// same keys).
void binkd_pair_t::write_config (mailer_t m) const
{
  const binkd_node_t &n = node (m);
  const binkd_node_t &other = node (m == mailer_t::hub ? mailer_t::member : mailer_t::hub);
  std::ofstream cfg (n.config, std::ios::trunc);
  cfg << "# binkd.cfg of the test's " << names[static_cast<int> (m)] << "\n"
      << "domain fidonet " << n.outbound << " 21\n"
      << "address " << n.address << "@fidonet\n"
      << "sysname \"Rolvan test " << names[static_cast<int> (m)] << "\"\n"
      << "location \"127.0.0.1\"\n"
      << "sysop \"Rolvan tests\"\n"
      << "nodeinfo 115200,TCP,BINKP\n"
      << "log " << n.log << "\n"
      << "loglevel 4\n"
      << "iport " << n.port << "\n"
      << "listen 127.0.0.1\n"
      << "bindaddr 127.0.0.1\n"
      << "pid-file " << n.pid_file << "\n"
      << "send-if-pwd\n"
      << "kill-old-bsy 12h\n"
      << "inbound " << n.inbound << "\n"
      << "inbound-nonsecure " << n.inbound_nonsecure << "\n"
      << "node " << other.address << "@fidonet 127.0.0.1:" << other.port << " " << n.password << "\n";
  cfg.close ();
  // It holds the session password: binkd's user's alone.
  fs::permissions (n.config, fs::perms::owner_read | fs::perms::owner_write);
}

bool binkd_pair_t::start_server (mailer_t m, std::string &why)
{
  const std::string binkd = binkd_program ();
  if (binkd.empty ()) {
    why = "binkd is not installed";
    return false;
  }
  binkd_node_t &n = nodes_[static_cast<int> (m)];
  // A port found free may be taken by a parallel test before binkd binds
  // it; binkd then ends, and another port is tried.
  for (int attempt = 0; attempt < 20; attempt++) {
    n.port = free_port ();
    write_config (mailer_t::hub);
    write_config (mailer_t::member);
    std::error_code ec;
    fs::remove (n.pid_file, ec);
    fs::remove (n.log, ec);
    n.pid = spawn ({binkd, "-s", n.config}, n.dir + "/binkd.out");
    const std::string listening = "listen on 127.0.0.1:" + std::to_string (n.port);
    const auto deadline = steady::now () + std::chrono::seconds (10);
    for (;;) {
      if (occurrences (n.log, listening) > 0)
        return true;
      int status = 0;
      if (::waitpid (n.pid, &status, WNOHANG) == n.pid) {
        n.pid = -1;
        break;
      }
      if (steady::now () >= deadline) {
        end_child (n.pid);
        n.pid = -1;
        why = std::string ("binkd of the ") + names[static_cast<int> (m)] + " did not listen\n" + logs ();
        return false;
      }
      std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
  }
  why = std::string ("binkd of the ") + names[static_cast<int> (m)] + " found no free port\n" + logs ();
  return false;
}

bool binkd_pair_t::start (std::string &why)
{
  return start_server (mailer_t::hub, why) && start_server (mailer_t::member, why);
}

bool binkd_pair_t::poll (mailer_t from, std::string &why, double seconds)
{
  const binkd_node_t &n = node (from);
  const binkd_node_t &other = node (from == mailer_t::hub ? mailer_t::member : mailer_t::hub);
  // The other's server manager logs "rc(<pid>)=..." once it has reaped the
  // session's process, after the files are in place and the flags gone.
  const std::string session_end = "] rc(";
  const int sessions = occurrences (other.log, session_end);
  // The client's own word on the session: binkd -p ends with 0 either way.
  const std::string session_ok = "done (to " + other.address + "@fidonet, OK";
  const int good_sessions = occurrences (n.log, session_ok);
  const auto deadline = steady::now () + std::chrono::duration_cast<steady::duration> (
                                           std::chrono::duration<double> (seconds));
  const int pid = spawn ({binkd_program (), "-p", "-P", other.address, n.config}, n.dir + "/poll.out");
  const int status = wait_until (pid, deadline);
  if (status == -1) {
    end_child (pid);
    why = "the poll did not end\n" + logs ();
    return false;
  }
  if (!WIFEXITED (status) || WEXITSTATUS (status) != 0) {
    why = "the poll ended with status " + std::to_string (status) + "\n" + logs ();
    return false;
  }
  while (occurrences (other.log, session_end) <= sessions) {
    if (steady::now () >= deadline) {
      why = "the other side did not end the session\n" + logs ();
      return false;
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
  }
  if (occurrences (n.log, session_ok) <= good_sessions) {
    why = "the session failed\n" + logs ();
    return false;
  }
  return true;
}

std::string binkd_pair_t::log (mailer_t m) const
{
  return file_text (node (m).log);
}

std::string binkd_pair_t::logs () const
{
  std::string all;
  for (int i = 0; i < 2; i++)
    all += std::string ("---- binkd log of the ") + names[i] + ":\n" + file_text (nodes_[i].log)
           + "---- its console:\n" + file_text (nodes_[i].dir + "/binkd.out")
           + file_text (nodes_[i].dir + "/poll.out");
  return all;
}

void binkd_pair_t::stop ()
{
  for (binkd_node_t &n : nodes_) {
    end_child (n.pid);
    n.pid = -1;
  }
}

}  // namespace e2e
