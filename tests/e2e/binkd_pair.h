// Two binkd mailers on 127.0.0.1 for the end-to-end tests: a hub (21:1/100)
// and a member (21:1/101), each with its own binkd.cfg, BinkleyTerm-style
// outbound (domain fidonet, zone 21), secure and non-secure inbound, log and
// pid file under a directory of the test, and a node line naming the other's
// port with the session password. Both servers run in the foreground on
// ports free at their start (another is tried when a parallel test took one
// first); a poll is the client run "binkd -p -P <other> <its binkd.cfg>",
// which ends once nothing more is queued. Needs no privileges.
#pragma once

#include <string>

namespace e2e {

enum class mailer_t { hub = 0, member = 1 };

// One mailer's configuration and paths (all absolute).
struct binkd_node_t {
  std::string address;            // "21:1/100"
  std::string dir;                // its directory
  std::string config;             // dir/binkd.cfg
  std::string outbound;           // dir/outbound: the zone's BSO outbound
  std::string inbound;            // dir/inbound: files of password-checked sessions
  std::string inbound_nonsecure;  // dir/inbound-nonsecure
  std::string log;                // dir/binkd.log
  std::string pid_file;           // dir/binkd.pid
  std::string password;           // the session password with the other
  int port = 0;                   // its iport on 127.0.0.1
  int pid = -1;                   // its server, -1 when not running
};

// binkd's path ("/usr/sbin/binkd" or found on PATH); empty when binkd is
// not installed.
std::string binkd_program ();

class binkd_pair_t {
public:
  // The two configurations under root/hub and root/member; the session
  // password is the one both node lines give (each its own when the two
  // differ, for a session refused).
  explicit binkd_pair_t (const std::string &root, const std::string &hub_password = "rolvan-hub",
                         const std::string &member_password = "rolvan-hub");
  ~binkd_pair_t ();
  binkd_pair_t (const binkd_pair_t &) = delete;
  binkd_pair_t &operator= (const binkd_pair_t &) = delete;

  const binkd_node_t &node (mailer_t m) const { return nodes_[static_cast<int> (m)]; }

  // Starts both servers, each listening on 127.0.0.1 at a free port; false
  // with the reason (and the logs) in why.
  bool start (std::string &why);
  // `from` calls the other and exchanges what is queued both ways; returns
  // when the client has ended and the other's server has closed the
  // session (its files renamed into place, its busy flags removed). False
  // with the reason and both logs in why when the session failed (a
  // password refused, for one), the client fails or the session is not
  // done within the deadline.
  bool poll (mailer_t from, std::string &why, double seconds = 30.0);
  // A mailer's log as it is now.
  std::string log (mailer_t m) const;
  // Stops both servers (SIGTERM, waited for; SIGKILL after the deadline).
  void stop ();

private:
  void write_config (mailer_t m) const;
  bool start_server (mailer_t m, std::string &why);
  std::string logs () const;

  binkd_node_t nodes_[2];
};

}  // namespace e2e
