// The league between two boards over real binkd mailers on 127.0.0.1: the
// mailers alone carrying attached files both ways in one session.
#include "tests/e2e/binkd_pair.h"
#include "tests/e2e/harness.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Skips the test when binkd is not on this machine.
#define SKIP_WITHOUT_BINKD()                                                                 \
  if (binkd_program ().empty ())                                                             \
  GTEST_SKIP () << "binkd is not installed: scripts/deps.sh test installs it"

TEST (league_mail, binkd_carries_attached_files_both_ways_in_one_session)
{
  SKIP_WITHOUT_BINKD ();
  temp_dir_t dir;
  binkd_pair_t mail (dir.path ("mail"));
  std::string why;
  ASSERT_TRUE (mail.start (why)) << why;
  const binkd_node_t &hub = mail.node (mailer_t::hub);
  const binkd_node_t &member = mail.node (mailer_t::member);
  EXPECT_NE (hub.port, member.port);

  // The member's file for the hub and the hub's for the member, each named
  // in the outbound's file-attach list with "^" (sent, then deleted).
  dir.write ("files/00010065-1.rvl", "standings\n");
  dir.write ("files/00010064-1.rvs", "list\n");
  dir.write ("mail/member/outbound/00010064.flo", "^" + dir.path ("files/00010065-1.rvl") + "\n");
  dir.write ("mail/hub/outbound/00010065.flo", "^" + dir.path ("files/00010064-1.rvs") + "\n");

  ASSERT_TRUE (mail.poll (mailer_t::member, why)) << why;
  EXPECT_EQ (dir.read ("mail/hub/inbound/00010065-1.rvl"), "standings\n") << mail.log (mailer_t::hub);
  EXPECT_EQ (dir.read ("mail/member/inbound/00010064-1.rvs"), "list\n") << mail.log (mailer_t::member);
  for (const char *gone : {"files/00010065-1.rvl", "files/00010064-1.rvs", "mail/member/outbound/00010064.flo",
                           "mail/hub/outbound/00010065.flo", "mail/member/outbound/00010064.bsy",
                           "mail/hub/outbound/00010065.bsy"})
    EXPECT_FALSE (dir.exists (gone)) << gone;
  EXPECT_TRUE (fs::is_empty (member.inbound_nonsecure));
  EXPECT_TRUE (fs::is_empty (hub.inbound_nonsecure));
}

}  // namespace
}  // namespace e2e
