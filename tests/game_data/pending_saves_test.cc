// The pending-save journal: its file names, writing a player's next save,
// reading the journal back with foreign and damaged files among its own,
// and the fold into a Score table.
#include "game/data/pending_saves.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/data_lock.h"
#include "game/data/week_file.h"
#include "tests/game_data/data_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST (pending_save_name, hex_of_the_stored_name_then_the_number)
{
  EXPECT_EQ (pending_save_name ("AL", 1), "414C.1");
  EXPECT_EQ (pending_save_name (std::string ("\xff\x01 .", 4), 12), "FF01202E.12");
  EXPECT_EQ (pending_save_name ("", 3), ".3");

  struct {
    std::string file;
    bool ok;
    const char *name;
    unsigned number;
  } cases[] = {
      {"414C.1", true, "AL", 1},
      {"414c.27", true, "AL", 27},             // either case of hex digit
      {"ff01202e.999999999", true, "\xff\x01 .", 999999999},
      {".3", true, "", 3},
      {"414c.0", false, "", 0},                // numbers start at 1
      {"414c.01", false, "", 0},
      {"414c.1000000000", false, "", 0},       // past the highest
      {"414c.", false, "", 0},
      {"414c", false, "", 0},
      {"41c.1", false, "", 0},                 // half a byte
      {"41xc.1", false, "", 0},
      {"414c.1a", false, "", 0},
      {"414c.1.2", false, "", 0},
      {".414c.1.aB3dE9", false, "", 0},        // a rewrite's temporary file
      {"notes.txt", false, "", 0},
      {std::string (72, 'a') + ".1", false, "", 0},  // longer than a stored name
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.file);
    std::string name = "untouched";
    unsigned number = 0;
    ASSERT_EQ (parse_pending_save_name (c.file, name, number), c.ok);
    if (c.ok) {
      EXPECT_EQ (name, c.name);
      EXPECT_EQ (number, c.number);
    }
  }
}

class pending_saves_test : public data_test {
 protected:
  std::string journal (const std::string &file) const { return std::string (pending_directory_name) + "/" + file; }

  std::vector<std::string> files () const
  {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator (pending_directory_name))
      names.push_back (e.path ().filename ().string ());
    std::sort (names.begin (), names.end ());
    return names;
  }
};

TEST_F (pending_saves_test, each_save_of_a_player_takes_the_next_number)
{
  EXPECT_FALSE (exists (pending_directory_name));
  ASSERT_EQ (write_pending_save (rec ("AL", 100)), 0);
  ASSERT_EQ (write_pending_save (rec ("BO", 50)), 0);
  ASSERT_EQ (write_pending_save (rec ("AL", 300)), 0);
  // A damaged file counts for the numbering, so a later save never takes its name.
  write_bytes (journal ("414C.7"), "cut short");
  ASSERT_EQ (write_pending_save (rec ("AL", 200)), 0);
  EXPECT_EQ (files (), (std::vector<std::string> {"414C.1", "414C.2", "414C.7", "414C.8", "424F.1"}));
  EXPECT_EQ (read_bytes (journal ("414C.8")), encode_player (rec ("AL", 200)));
}

TEST_F (pending_saves_test, a_journal_that_is_a_link_is_neither_written_nor_read_through)
{
  ASSERT_TRUE (fs::create_directory ("elsewhere"));
  write_bytes ("elsewhere/414C.1", encode_player (rec ("AL", 100)));
  ASSERT_EQ (symlink ("elsewhere", pending_directory_name), 0);
  EXPECT_NE (write_pending_save (rec ("AL", 200)), 0);
  EXPECT_TRUE (read_pending_saves ().empty ());
  EXPECT_EQ (fs::directory_iterator ("elsewhere")->path ().filename (), "414C.1");
  EXPECT_FALSE (exists ("elsewhere/414C.2"));
}

TEST_F (pending_saves_test, the_journal_is_read_in_order_without_what_is_not_a_pending_save)
{
  EXPECT_TRUE (read_pending_saves ().empty ());  // an empty journal
  ASSERT_EQ (write_pending_save (rec ("BO", 50)), 0);
  for (int32_t money : {100, 300, 200})
    ASSERT_EQ (write_pending_save (rec ("AL", money)), 0);
  // The tenth save of a player comes after his ninth, not after his first.
  ASSERT_EQ (rename (journal ("414C.3").c_str (), journal ("414C.10").c_str ()), 0);
  ASSERT_EQ (write_pending_save (rec ("AL", 400)), 0);  // 414C.11

  player_record other = rec ("BO", 999);
  std::string long_record = encode_player (rec ("AL", 5));
  long_record += '\0';
  std::string junk_after_name = encode_player (rec ("AL", 6));
  junk_after_name[23 + 1 + 2 + 3] = 'x';  // a byte past the name's length
  const struct {
    const char *file;
    std::string bytes;
  } foreign[] = {
      {"414c.4", encode_player (rec ("AL", 5)).substr (0, 40)},  // cut short
      {"414c.5", long_record},
      {"414c.6", encode_player (other)},                         // another player's record
      {"414c.7", junk_after_name},
      {".414C.12.Xy12Zq", encode_player (rec ("AL", 7))},        // a rewrite's temporary file
      {"README", "not a save"},
  };
  for (const auto &f : foreign)
    write_bytes (journal (f.file), f.bytes);
  ASSERT_EQ (mkfifo (journal ("414c.8").c_str (), 0644), 0);
  ASSERT_EQ (mkdir (journal ("414c.9").c_str (), 0755), 0);

  const std::vector<pending_save> saves = read_pending_saves ();
  std::vector<std::string> got;
  for (const pending_save &s : saves)
    got.push_back (s.file + " " + s.entry.name + " " + std::to_string (s.entry.money));
  EXPECT_EQ (got, (std::vector<std::string> {"414C.1 AL 100", "414C.2 AL 300", "414C.10 AL 200",
                                              "414C.11 AL 400", "424F.1 BO 50"}));

  // Removed once folded in; what is not a pending save stays.
  EXPECT_EQ (remove_pending_saves (saves), 0);
  EXPECT_EQ (remove_pending_saves (saves), 0);  // already gone
  EXPECT_EQ (files (), (std::vector<std::string> {".414C.12.Xy12Zq", "414c.4", "414c.5", "414c.6", "414c.7",
                                                  "414c.8", "414c.9", "README"}));
}

TEST_F (pending_saves_test, a_fold_stores_each_players_saves_in_order)
{
  std::vector<player_record> table = {rec ("TOP", 900, 0, "01-01-90"), rec ("LAST", 700),
                                      rec ("CY", 400, 10), rec ("AL", 300, 10), rec ("BO", 100, 10)};
  std::vector<pending_save> saves;
  auto pending = [&saves] (player_record entry, unsigned n) {
    pending_save s;
    s.file = pending_save_name (entry.name, n);
    s.number = n;
    s.entry = entry;
    saves.push_back (s);
  };
  pending (rec ("AL", 1000, 10, "02-02-95", 7), 1);  // a new all-time top
  pending (rec ("AL", 50, 10, "02-03-95", 3), 2);    // then lost most of it
  pending (rec ("BO", 400, 10, "02-03-95"), 1);      // as much as CY: after him
  pending (rec ("DI", 200, 10, "02-03-95"), 1);      // new this week
  fold_pending_saves (table, saves, std::nullopt);

  std::vector<std::string> got;
  for (const player_record &r : table)
    got.push_back (r.name + " " + std::to_string (r.money) + " " + r.date);
  EXPECT_EQ (got, (std::vector<std::string> {"AL 1000 02-02-95", "LAST 700 01-01-80", "CY 400 01-01-80",
                                              "BO 400 02-03-95", "DI 200 02-03-95", "AL 50 02-03-95"}));
  EXPECT_EQ (table.back ().turns_left, 3);

  // Folding the same saves again (a holder stopped before it removed them)
  // gives the same table.
  std::vector<player_record> again = table;
  fold_pending_saves (again, saves, std::nullopt);
  EXPECT_EQ (encode_all (again), encode_all (table));
}

TEST_F (pending_saves_test, a_fold_gives_the_table_that_each_save_stored_in_turn_would)
{
  // Random tables and journals of a few players with few amounts, so that
  // equal money is common; the seed repeats a failing case.
  const unsigned seed = std::random_device () ();
  SCOPED_TRACE ("seed " + std::to_string (seed));
  std::mt19937 random (seed);
  for (int round = 0; round < 200; ++round) {
    std::vector<player_record> table = {rec ("TOP", static_cast<int32_t> (random () % 8) * 100), rec ("LAST", 1)};
    std::vector<std::string> names = {"A", "B", "C", "D", "E", "F"};
    std::shuffle (names.begin (), names.end (), random);
    const std::size_t in_table = random () % names.size ();
    for (std::size_t i = 0; i < in_table; ++i)
      table.push_back (rec (names[i], static_cast<int32_t> (random () % 8) * 100));
    std::stable_sort (table.begin () + 2, table.end (),
                      [] (const player_record &a, const player_record &b) { return a.money > b.money; });
    std::vector<pending_save> saves;
    for (std::size_t n = random () % 8; n > 0; --n) {
      pending_save s;
      s.entry = rec (names[random () % names.size ()], static_cast<int32_t> (random () % 8) * 100, 0,
                     "0" + std::to_string (n) + "-01-27");
      saves.push_back (s);
    }
    std::vector<player_record> one_by_one = table;
    for (const pending_save &s : saves)
      store_entry (one_by_one, s.entry);
    fold_pending_saves (table, saves, std::nullopt);
    ASSERT_EQ (encode_all (table), encode_all (one_by_one)) << "round " << round;
  }
}

TEST_F (pending_saves_test, a_save_from_before_the_turn_of_the_week_is_stored_in_the_new_week)
{
  struct {
    const char *what;
    int16_t saved_week;
    std::optional<int16_t> list_week;
    int16_t stored_week;
  } cases[] = {
      {"same week", 10, 10, 10},
      {"the week turned since his load", 10, 11, 11},
      {"a node ahead of the list", 12, 11, 12},
      {"no week known", 10, std::nullopt, 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    std::vector<player_record> table = {rec ("TOP", 900), rec ("LAST", 700)};
    pending_save s;
    s.entry = rec ("AL", 100, c.saved_week);
    fold_pending_saves (table, {s}, c.list_week);
    ASSERT_EQ (table.size (), 3u);
    EXPECT_EQ (table[2].week_number, c.stored_week);
  }
}

TEST_F (pending_saves_test, a_taker_without_a_table_of_its_own_folds_the_journal_into_rvscore_dat)
{
  // rolvan-admin's take: the pending saves go into rvscore.dat at once, a
  // save from before the week of the last roll-over into that week.
  const int16_t week = 2000;
  write_bytes (score_file_name, encode_all ({rec ("TOP", 900), rec ("LAST", 700), rec ("BO", 100, week)}));
  ASSERT_EQ (write_turned_week (week), 0);
  ASSERT_EQ (write_pending_save (rec ("AL", 300, week - 1)), 0);
  ASSERT_EQ (write_pending_save (rec ("AL", 200, week - 1)), 0);
  dos_lock_file lock;
  ASSERT_EQ (take_data_lock (lock, "ADMIN 0\r\n", 0), lock_result::taken);
  const std::vector<player_record> file = read_records (score_file_name);
  ASSERT_EQ (file.size (), 4u);
  EXPECT_EQ (file[2].name, "AL");
  EXPECT_EQ (file[2].money, 200);
  EXPECT_EQ (file[2].week_number, week);
  EXPECT_TRUE (files ().empty ());
}

}  // namespace
