// The league's files named in the mailer's file-attach lists: the busy flag
// made exclusively around every change of a list, the latest waiting file
// appended as "^path", the older ones deleted with their lines.
#include "game/data/league_outbound.h"

#include <algorithm>
#include <vector>

#include "game/data/league_packet.h"
#include "platform/append_file.h"
#include "platform/dos_file.h"
#include "platform/sysop_error.h"

namespace {

// The most of a file-attach list that is read (the mailer's and other
// tossers' lines too).
constexpr std::size_t flo_limit = 1024 * 1024;

struct waiting_file {
  uint32_t sequence;
  std::string dos_name;
};

// The league files waiting in a directory, oldest first.
std::vector<waiting_file> waiting_in (const std::string &dir)
{
  std::vector<std::string> names;
  std::vector<waiting_file> files;
  if (dos_list_directory_checked (dir, names) != dos_ok)
    return files;
  for (const std::string &name : names) {
    dos_entry entry;
    const std::string dos_name = dos_directory_prefix (dir) + name;
    if (std::optional<league_file_name_parts> parts = parse_league_file_name (name);
        parts && dos_entry_of_checked (dos_name, entry) == dos_ok
        && entry.kind == dos_entry_kind::file)
      files.push_back ({parts->sequence, dos_name});
  }
  std::sort (files.begin (), files.end (), [] (const waiting_file &a, const waiting_file &b) {
    return a.sequence < b.sequence;
  });
  return files;
}

// The lines of a file-attach list (a CR before an LF dropped).
std::vector<std::string> lines_of (const std::string &bytes)
{
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size ()) {
    std::size_t end = bytes.find ('\n', at);
    if (end == std::string::npos)
      end = bytes.size ();
    std::string line = bytes.substr (at, end - at);
    if (!line.empty () && line.back () == '\r')
      line.pop_back ();
    lines.push_back (line);
    at = end + 1;
  }
  return lines;
}

// Changes the list under the busy flag; false (reported) when the list
// cannot be read or written.
bool attach (const std::string &flo, const std::vector<waiting_file> &files)
{
  std::string bytes;
  dos_entry entry;
  if (dos_entry_of_checked (flo, entry) == dos_ok && entry.kind != dos_entry_kind::missing
      && dos_read_file_checked (flo, bytes, flo_limit) != dos_ok) {
    sysop_warning ("league: " + dos_failure_detail ());
    return false;
  }
  std::vector<std::string> lines = lines_of (bytes);
  // The older files' lines dropped, the files deleted.
  bool dropped = false;
  for (std::size_t i = 0; i + 1 < files.size (); ++i) {
    const std::string line = "^" + dos_absolute_path (files[i].dos_name);
    const auto end = std::remove (lines.begin (), lines.end (), line);
    dropped = dropped || end != lines.end ();
    lines.erase (end, lines.end ());
  }
  if (dropped) {
    std::string kept;
    for (const std::string &line : lines)
      kept += line + "\n";
    if (dos_rewrite_file_checked (flo, kept) != dos_ok) {
      sysop_warning ("league: " + dos_failure_detail ());
      return false;
    }
  }
  for (std::size_t i = 0; i + 1 < files.size (); ++i)
    dos_delete_checked (files[i].dos_name);
  const std::string latest = dos_absolute_path (files.back ().dos_name);
  if (latest.empty () || std::find (lines.begin (), lines.end (), "^" + latest) != lines.end ())
    return false;
  if (dos_append_file_checked (flo, "^" + latest + "\n") != dos_ok) {
    sysop_warning ("league: " + dos_failure_detail ());
    return false;
  }
  return true;
}

}  // namespace

int league_attach_waiting (const std::string &out_dir, const fido_address &board,
                           const std::string &waiting_dir)
{
  const std::vector<waiting_file> files = waiting_in (waiting_dir);
  if (files.empty ())
    return 0;
  const std::string base = dos_directory_prefix (out_dir) + fido_net_node_hex (board);
  const std::string bsy = base + ".bsy";
  const int code = dos_create_new_file_checked (bsy);
  if (code == dos_file_already_exists)
    return 0;
  if (code != dos_ok) {
    sysop_warning ("league: " + dos_failure_detail ());
    return 0;
  }
  const bool named = attach (base + ".flo", files);
  dos_delete_checked (bsy);
  return named ? 1 : 0;
}
