// The league's exchange through the mailer's directories: taking the packets
// of LEAGUEIN (every bad one moved to league/bad/ and logged), a member's
// standings sent to the hub, the hub's board packets kept and merged with
// its own into the league list sent to every member; a file is handed to the
// mailer by a "^path" line in the outbound's file-attach list for that board
// (<net><node>.flo), as every FidoNet tosser hands files to binkd. Under
// MULTINODE the caller holds rvdata.lck around it.
#pragma once

#include <string>
#include <vector>

#include "game/data/league_packet.h"
#include "game/data/league_settings.h"
#include "game/data/player_record.h"

// The league's directory in the door directory, and the files kept there:
// league/out/ (packets waiting for the mailer; the hub's lists in
// league/out/<net><node>/ per member), league/bad/, league/boards/ (the hub's
// latest packet of each board), league/list.rvs (the latest league list),
// league/sent.rvl (the last standings a member sent), league/sequence.
constexpr const char *league_dir_name = "league";

// This board's own standings as a save or roll-over leaves them.
struct league_own {
  std::string bbs;                    // the board's name
  std::string week_of;                // the ISO date of its week's Monday
  std::vector<player_record> top;     // its week's first ten
};

// What a pass did, for rolvan-admin and the tests.
struct league_pass_result {
  int code = 0;                       // 0, or 1 when a directory is missing or not writable
                                      // (or the keys are incomplete): nothing done then
  std::string error;                  // that directory named (or the first of
                                      // league_settings_faults), for standard error
  int taken = 0;                      // packets taken from LEAGUEIN
  int refused = 0;                    // packets moved to league/bad/
  int sent = 0;                       // files handed to the mailer
};

// One pass: takes what LEAGUEIN holds for the league, writes this board's
// standings (a member) or the league list (the hub) when they changed since
// the last one sent, and names every waiting file in the outbound's
// file-attach list. Each refused packet is reported through sysop_warning,
// naming the file and why ("league: 00010065-3.rvl: wrong HMAC, moved to
// league/bad/"); no secret is ever reported.
league_pass_result league_pass (const league_settings &settings, const league_own &own);

// The league list as this board last took or made it (league/list.rvs);
// none when there is none yet.
std::optional<league_packet> read_league_list ();

// The league's own standings of a Score table as rvscore.dat holds it; of
// a week the clock has left behind (no call has turned it yet), today's week
// with nobody in it.
league_own league_own_of (const std::string &bbs_name, const std::vector<player_record> &table);
