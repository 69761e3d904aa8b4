// The visit's load and save: the in-memory Score table, the player found or
// added at start-up and saved after play, the roll-over when his entry is of
// an earlier week, the bulletins after every save, and with LEAGUE the
// league's pass at every load and save. Under MULTINODE the load
// and each save hold the shared files' lock, and a save reads the file
// again, so that every node's latest save stays in it; a save that finds the
// lock held goes to the journal, and a load that cannot take it within 2 s
// plays on the file and the journal as they stand.
#include "game/player_visit.h"

#include "game/bulletins.h"
#include "game/data/data_lock.h"
#include "game/data/in_use_flags.h"
#include "game/data/pending_saves.h"
#include "game/data/week_file.h"
#include "game/game_values.h"
#include "game/rollover.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"

std::vector<player_record> score_table;

namespace {

// Last week's top entry as this run last read or wrote it; only a roll-over
// changes it, so a different one in the file means that the week has turned
// since. Empty until the player is loaded.
std::string last_week_seen;

// Where the last save since the load put the player (0: none yet), the
// table's size then and the entry it wrote.
std::size_t saved_slot = 0, saved_size = 0;
std::string saved_entry;

// The entry the last save since the load wrote to the journal instead.
std::string pending_entry;

// Holds the shared files' lock under MULTINODE, in the player's name, taken
// at once or within wait_ms.
class visit_lock : public data_lock_hold {
 public:
  explicit visit_lock (int wait_ms)
      : data_lock_hold (game_settings.multinode, holder_text (run.player_name, run.node_number), wait_ms)
  {
  }
};

// The Score table a load reads while another game holds the shared files'
// lock: rvscore.dat as it stands (renamed into place whole, or not there
// yet) with the pending saves folded in; nothing is written. The journal
// is read first: a save the holder folds in and removes meanwhile is in the
// file read after it.
void read_score_file_unlocked (std::optional<int16_t> stored)
{
  const std::vector<pending_save> saves = read_pending_saves ();
  score_table = dos_file_exists (score_file_name) ? read_score_file () : new_score_entries ();
  fold_pending_saves (score_table, saves, stored);
}

// Under MULTINODE the week of the last roll-over (rvweek.dat); none on one
// node, where this node's own week decides.
std::optional<int16_t> stored_week ()
{
  return game_settings.multinode ? read_turned_week () : std::nullopt;
}

// A player of a week before the stored one (the week turned since his load,
// or his node's clock is behind the node that turned it) is a player of the
// stored week. Without rvweek.dat (files of an earlier version) a turn seen
// since the load moves him to this node's week.
void join_stored_week (std::optional<int16_t> stored, bool turned)
{
  const int16_t week = stored ? *stored : week_of_today ();
  if ((stored || turned) && week_is_later (week, run.player_week))
    run.player_week = week;
}

// Under MULTINODE the save starts from the file as the other nodes left it;
// when the week turned since this player's load, his old entry went with it
// and he is stored as a player of the week turned to.
void reread_for_save ()
{
  make_and_read_score_file (score_table);
  // A player without an entry (new, or dropped by the turn) gets his place
  // at the end, which the save then moves to his place by money.
  const std::string me = stored_name (run.player_name);
  bool found = false;
  for (std::size_t i = 2; i < score_table.size (); ++i)
    found = found || score_table[i].name == me;
  if (!found) {
    player_record r;
    r.name = me;
    score_table.push_back (r);
  }
  join_stored_week (stored_week (),
                    !last_week_seen.empty () && encode_player (score_table[1]) != last_week_seen);
}

}  // namespace

// Reads rvscore.dat into the Score table, finds the player or adds him (in
// the week this node plays in), sets the play values from his entry (the
// last one of his name) and turns the week when today's week is later than
// his entry's (under MULTINODE, and than the week of the last roll-over); an
// entry of a later week (a clock set back) is kept as it is.
void load_player ()
{
  visit_lock lock (data_lock_wait_ms);
  saved_slot = 0;
  pending_entry.clear ();
  run.new_player = true;
  const std::string today = today_string ();
  const std::string me = stored_name (run.player_name);
  const int16_t start_turns = play.turns_remaining;
  const int16_t start_turns_today = play.turns_today;

  const int16_t own = week_of_today ();
  const std::optional<int16_t> stored = stored_week ();

  if (!lock.held ()) {
    read_score_file_unlocked (stored);
  } else {
    make_and_read_score_file (score_table);
    if (!lock.journal ().empty ()) {
      // The saves the take found reach the files before the player is
      // looked for.
      fold_pending_saves (score_table, lock.journal (), stored);
      write_score_file (score_table);
      write_bulletins (score_table);
      remove_folded_saves (lock.journal ());
    }
  }
  for (std::size_t i = 2; i < score_table.size (); ++i) {
    const player_record &r = score_table[i];
    if (r.name == me) {
      // Every field comes from this entry: an earlier one of the same name
      // leaves nothing behind.
      play.bankroll = r.money;
      play.total_winnings = r.total_won;
      play.total_losses = r.total_lost;
      play.turns_remaining = r.date == today ? r.turns_left : start_turns;
      play.turns_today = r.date == today ? r.turns_left : start_turns_today;
      run.player_week = r.week_number;
      run.new_player = false;
    }
  }

  if (run.new_player) {
    player_record r;
    r.name = me;
    r.date = today;
    r.week_number = playing_week (own, stored);
    r.money = play.bankroll;
    r.turns_left = play.turns_remaining;
    score_table.push_back (r);
    run.player_week = r.week_number;
  }

  // Without the lock the week is left to the next game that takes it.
  bool turned = false;
  if (lock.held () && week_is_later (own, run.player_week) && may_turn_week (own, stored)) {
    weekly_rollover (score_table);
    turned = true;
  }
  join_stored_week (stored, false);
  last_week_seen = encode_player (score_table[1]);
  // The league's pass, under the lock, with the standings as rvscore.dat
  // holds them: a player new this visit, added last, is in them from his
  // first save on (or from the roll-over, which wrote him).
  if (lock.held () && game_settings.league.on ()) {
    const bool unwritten = run.new_player && !turned;
    const player_record me = score_table.back ();
    if (unwritten)
      score_table.pop_back ();
    run_league_pass (score_table);
    if (unwritten)
      score_table.push_back (me);
  }
}

namespace {

// The player's entry as his visit leaves it, with his own week.
player_record visit_entry ()
{
  player_record e;
  e.week_number = run.player_week;
  e.name = stored_name (run.player_name);
  e.money = play.bankroll;
  e.total_won = play.total_winnings;
  e.total_lost = play.total_losses;
  e.date = today_string ();
  e.turns_left = play.turns_remaining;
  return e;
}

// True when the last save since the load wrote this entry, and the table
// holds it still where that save put it, or wrote it to the journal:
// saving again would write the same.
bool saved_already (const std::string &entry)
{
  return (saved_slot != 0 && score_table.size () == saved_size && entry == saved_entry
          && encode_player (score_table[saved_slot]) == saved_entry)
         || entry == pending_entry;
}

}  // namespace

// Records the all-time top, moves the player's entry, with his own week, to
// its place by money (after every entry with as much money), rewrites
// rvscore.dat and the bulletins; nothing when the last save wrote the same.
// Under MULTINODE a save that finds the lock held writes the entry to the
// journal instead, for the next holder to fold in.
void save_player ()
{
  const player_record entry = visit_entry ();
  if (saved_already (encode_player (entry)))
    return;
  visit_lock lock (0);
  if (!lock.held ()) {
    const int code = write_pending_save (entry);
    if (code != dos_ok)
      run_error_with (code, dos_failure_detail ());
    pending_entry = encode_player (entry);
    saved_slot = 0;
    return;
  }
  if (game_settings.multinode)
    reread_for_save ();
  // The journal's saves came before this one.
  if (!lock.journal ().empty ())
    fold_pending_saves (score_table, lock.journal (), stored_week ());
  std::vector<player_record> &t = score_table;
  const player_record stored = visit_entry ();
  const std::size_t slot = store_entry (t, stored);

  write_score_file (t);
  remove_folded_saves (lock.journal ());
  if (!last_week_seen.empty ())
    last_week_seen = encode_player (t[1]);
  saved_slot = slot;
  saved_size = t.size ();
  saved_entry = encode_player (stored);
  pending_entry.clear ();
  write_bulletins (t);
  run_league_pass (t);
}
