// Fuzzes the nine drop-file readers: the first byte chooses the reader, the
// rest is the file it reads.
#include <cstddef>
#include <cstdint>

#include "door/control_file.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "door/drop_file_readers.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct reader {
  int type;
  const char *file;
  void (*read) ();
};

const reader readers[] = {
  {bbs_rbbs, "DORINFO1.DEF", read_dorinfo},   {bbs_pcb12, "PCBOARD.SYS", read_pcboard12},
  {bbs_pcb14, "PCBOARD.SYS", read_pcboard14}, {bbs_phoenix, "INFO.BBS", read_info_bbs},
  {bbs_wwiv, "CHAIN.TXT", read_chain_txt},    {bbs_wildcat, "CALLINFO.BBS", read_callinfo_bbs},
  {bbs_doorsys, "DOOR.SYS", read_door_sys},   {bbs_spitfire, "SFDOORS.DAT", read_sfdoors_dat},
  {bbs_2am, "JUMPER.DAT", read_jumper_dat},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  fuzz::init ();
  if (size < 1)
    return 0;
  const reader &r = readers[data[0] % (sizeof readers / sizeof readers[0])];
  fuzz::write_file (r.file, data + 1, size - 1);
  door_state_reset ();
  door_state.bbs_type = static_cast<uint8_t> (r.type);
  // A PCBOARD.SYS cut short is the run-time error 100; every other end is a finding.
  fuzz::expect_exit_code (fuzz::run_contained ([] { read_drop_file (); }), {100});
  if (door_state.user_first_name.size () > user_name_cap
      || door_state.user_last_name.size () > user_name_cap
      || door_state.bbs_name.size () > bbs_name_cap
      || door_state.time_limit > static_cast<int> (door_state.max_time) || door_state.node == 0)
    std::abort ();
  return 0;
}
