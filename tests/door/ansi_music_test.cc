// ANSI music through the recorded speaker and delay, with real waiting off:
// a tune in, tones and pauses out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/ansi.h"
#include "platform/crt.h"
#include "platform/speaker.h"

namespace {

using events = std::vector<speaker_event>;

// A note as played: the tone, its sounding time, the stop and its silence.
events note (int hz, int on_ms, int off_ms)
{
  return {{speaker_op::sound, hz},
          {speaker_op::delay, on_ms},
          {speaker_op::no_sound, 0},
          {speaker_op::delay, off_ms}};
}

// A note of silence (C in octave 0, or a flat below it).
events quiet_note (int on_ms, int off_ms)
{
  return {{speaker_op::no_sound, 0},
          {speaker_op::delay, on_ms},
          {speaker_op::no_sound, 0},
          {speaker_op::delay, off_ms}};
}

events wait (int ms) { return {{speaker_op::delay, ms}}; }

// The events of a whole tune: its parts, then the final stop.
events tune (std::initializer_list<events> parts)
{
  events all;
  for (const events &p : parts)
    all.insert (all.end (), p.begin (), p.end ());
  all.push_back ({speaker_op::no_sound, 0});
  return all;
}

struct music_case {
  const char *name;
  std::string music;
  events expected;
};

// At the start: octave 4, quarter notes of 500 ms, 7/8 of each sounding.
const music_case music_cases[] = {
    {"eighths_at_240", "T240L8CDE",
     tune ({note (988, 109, 15), note (1112, 109, 15), note (1248, 109, 15)})},
    {"default_quarter", "C", tune ({note (988, 437, 62)})},
    {"lower_case_letters", "c", tune ({note (988, 437, 62)})},
    {"octave_out_of_range_is_4", "O9C", tune ({note (988, 437, 62)})},
    {"octave_0_c_is_silence", "O0C", tune ({quiet_note (437, 62)})},
    {"octave_0_d", "O0D", tune ({note (69, 437, 62)})},
    {"octave_1_a", "O1A", tune ({note (208, 437, 62)})},
    {"octave_2_a", "O2A", tune ({note (416, 437, 62)})},
    {"octave_5_c", "O5C", tune ({note (1976, 437, 62)})},
    {"octave_6_b", "O6B", tune ({note (7456, 437, 62)})},
    {"down_at_octave_0_stays", "O0<D", tune ({note (69, 437, 62)})},
    {"up_at_octave_6_stays", "O6>B", tune ({note (7456, 437, 62)})},
    {"down_and_up", "<C>C", tune ({note (494, 437, 62), note (988, 437, 62)})},
    {"sharp", "C#", tune ({note (1048, 437, 62)})},
    {"sharp_plus", "C+", tune ({note (1048, 437, 62)})},
    {"flat", "D-", tune ({note (1048, 437, 62)})},
    {"highest_sharp", "O6B#", tune ({note (7904, 437, 62)})},
    {"flat_below_lowest_is_silence", "O0C-", tune ({quiet_note (437, 62)})},
    {"length_digits", "C8", tune ({note (988, 218, 31)})},
    {"length_many_digits", "C16", tune ({note (988, 109, 15)})},
    {"length_zero_keeps_default", "C0", tune ({note (988, 437, 62)})},
    {"length_for_one_note_only", "C8C", tune ({note (988, 218, 31), note (988, 437, 62)})},
    {"dot", "C.", tune ({note (988, 655, 62)})},
    {"two_dots", "C..", tune ({note (988, 983, 62)})},
    {"sharp_length_dot", "L4C#8.", tune ({note (1048, 327, 31)})},
    {"default_length", "L2C", tune ({note (988, 875, 125)})},
    {"length_zero_ignored", "L0C", tune ({note (988, 437, 62)})},
    {"legato", "MLC", tune ({note (988, 500, 0)})},
    {"staccato", "MSC", tune ({note (988, 375, 125)})},
    {"normal_again", "MSMNC", tune ({note (988, 437, 62)})},
    {"foreground_background_change_nothing", "MFMBC", tune ({note (988, 437, 62)})},
    {"articulation_letter_case_as_written", "MlC", tune ({note (988, 437, 62)})},
    {"note_number_1", "N1", tune ({note (65, 437, 62)})},
    {"note_number_84", "N84", tune ({note (7904, 437, 62)})},
    {"note_number_zero_rests", "N0", tune ({wait (437)})},
    {"note_number_past_table_ignored", "N85C", tune ({note (988, 437, 62)})},
    {"pause_quarter", "P4", tune ({wait (500)})},
    {"pause_zero_as_one", "P0", tune ({wait (2000)})},
    {"pause_100_as_64", "P100", tune ({wait (31)})},
    {"tempo_60", "T60C", tune ({note (988, 875, 125)})},
    {"tempo_zero_ignored", "T0C", tune ({note (988, 437, 62)})},
    {"tempo_huge_number", "T99999999999999999999C", tune ({note (988, 0, 0)})},
    {"others_skipped", "X 9!C", tune ({note (988, 437, 62)})},
    {"empty", "", tune ({})},
};

class ansi_music_test : public ::testing::TestWithParam<music_case> {
 protected:
  void SetUp () override
  {
    delay_set_real (false);
    crt_set_mode (crt_mode_co80);
    crt_window (1, 1, crt_columns, 25);
    ansi_install ();
    speaker_clear_events ();
  }
};

TEST_P (ansi_music_test, speaker_events)
{
  const music_case &c = GetParam ();
  ansi_play (c.music);
  EXPECT_EQ (speaker_events (), c.expected);
}

INSTANTIATE_TEST_SUITE_P (table, ansi_music_test, ::testing::ValuesIn (music_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

// Tempo, length, octave and articulation carry over to the next tune.
TEST_F (ansi_music_test, values_persist_between_tunes)
{
  ansi_play ("T240L8O3MS");
  speaker_clear_events ();
  ansi_play ("C");
  EXPECT_EQ (speaker_events (), tune ({note (494, 93, 31)}));
}

// A tune inside a shown file plays from ESC[M to Ctrl-N.
TEST_F (ansi_music_test, music_sequence_in_text)
{
  ansi_write ("\x1b[MT240L8CDE\x0e");
  EXPECT_EQ (speaker_events (),
             tune ({note (988, 109, 15), note (1112, 109, 15), note (1248, 109, 15)}));
}

} // namespace
