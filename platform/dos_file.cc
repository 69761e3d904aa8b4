// DOS files over the host's file system: DOS names (drive letters, both
// separators, case-insensitive components), text lines, fixed-size records,
// whole-file rewrites, appends and the little-endian field helpers. The host
// does the actual reading and writing; its errors become DOS error codes here.
#include "platform/dos_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/append_file.h"
#include "platform/host/host.h"
#include "platform/runtime.h"

namespace {

constexpr char ctrl_z = 26;
constexpr std::size_t max_text_line = 255;

char lower_ascii (char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
}

bool same_ignoring_case (const std::string &a, const std::string &b)
{
  if (a.size () != b.size ())
    return false;
  for (std::size_t i = 0; i < a.size (); i++)
    if (lower_ascii (a[i]) != lower_ascii (b[i]))
      return false;
  return true;
}

std::string join (const std::string &dir, const std::string &name)
{
  if (dir.empty ())
    return name;
  if (dir.back () == '/')
    return dir + name;
  return dir + "/" + name;
}

// The entries of dir that a DOS component names: every name equal to it
// regardless of case, in byte order; empty when none or dir cannot be listed.
std::vector<std::string> entries_named (const std::string &dir, const std::string &component)
{
  std::vector<std::string> names, found;
  if (host_list_dir (dir.empty () ? "." : dir, names) != host_error::none)
    return found;
  std::sort (names.begin (), names.end ());
  for (const std::string &n : names)
    if (same_ignoring_case (n, component))
      found.push_back (n);
  return found;
}

// The entry of dir that a DOS component names: the exact name when present,
// else the first of entries_named. Empty when none.
std::string find_component (const std::string &dir, const std::string &component)
{
  host_kind kind;
  if (host_kind_of (join (dir, component), kind) == host_error::none && kind != host_kind::missing)
    return component;
  std::vector<std::string> found = entries_named (dir, component);
  for (const std::string &n : found)
    if (n == component)
      return n;
  return found.empty () ? "" : found.front ();
}

// The file and the system's words for the latest failed operation.
std::string last_failure;
// True when the latest failure was a name the write rule refused.
bool last_refused = false;

// Words for a failure the host did not put into words.
std::string failure_words (int code)
{
  switch (code) {
    case dos_file_not_found:
    case dos_path_not_found: return "No such file or directory";
    case dos_too_many_open_files: return "Too many open files";
    case dos_file_already_exists: return "File exists";
    case dos_read_past_end: return "Read past the end of the file";
    case dos_disk_write_error: return "Disk write error";
    default: return "Permission denied";
  }
}

// Passes a checked operation's code on; a failure is remembered with the
// file's name and why, in the host's words where it gave them.
int noted (const std::string &dos_name, int code)
{
  std::string words = host_take_error_text ();
  last_refused = false;
  if (code != dos_ok)
    last_failure = dos_name + ": " + (words.empty () || code == dos_read_past_end
                                          ? failure_words (code) : words);
  return code;
}

// What the write rule's refusal of a file says, after the file's name.
std::string refusal_words (host_error refused)
{
  return refused == host_error::link_out_of_directory
             ? " is a symbolic link out of this directory: not written"
             : " is not a regular file: not written";
}

// The last part of a path, after its last separator.
std::string last_part (const std::string &path)
{
  std::size_t cut = path.find_last_of ("/\\");
  return cut == std::string::npos ? path : path.substr (cut + 1);
}

// Passes a host operation on a resolved name on as noted does; a name the
// write rule refused is remembered as such, under its name on the disk.
int noted_host (const std::string &dos_name, const std::string &path, host_error error)
{
  if (error != host_error::link_out_of_directory && error != host_error::not_regular_file)
    return noted (dos_name, dos_error_of (error));
  host_take_error_text ();
  last_failure = last_part (path) + refusal_words (error);
  last_refused = true;
  return dos_access_denied;
}

// The notice of a refused file that goes on (dos_set_refusal_notice).
void (*refusal_notice) (const std::string &detail) = nullptr;

// Stops with the run-time error when code is not 0, naming the file.
void check (int code)
{
  if (code != dos_ok)
    run_error_with (code, last_failure);
}

// A checked operation on the host path a DOS name resolves to: the
// resolution's failure, or the host's, noted as noted does.
template <typename Host_op>
int on_host_path (const std::string &dos_name, Host_op op)
{
  std::string path;
  const int code = dos_resolve (dos_name, path);
  return noted (dos_name, code != dos_ok ? code : dos_error_of (op (path)));
}

}  // namespace

std::string dos_name_on_disk (const std::string &dos_name)
{
  std::string path;
  return last_part (dos_resolve (dos_name, path) == dos_ok ? path : dos_name);
}

int dos_resolve (const std::string &dos_name, std::string &host_path)
{
  // Words an earlier host operation left untaken are not this name's.
  host_take_error_text ();
  std::string rest = dos_name;
  std::string path;
  if (rest.size () >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    char drive = static_cast<char> (rest[0] & ~0x20);
    std::string root;
    if (!host_getenv (std::string ("ROLVAN_DRIVE_") + drive, &root) || root.empty ())
      return dos_path_not_found;
    path = root;
    rest = rest.substr (2);
  } else if (!rest.empty () && (rest[0] == '/' || rest[0] == '\\')) {
    path = "/";
  }

  std::vector<std::string> components;
  std::string part;
  for (char c : rest) {
    if (c == '/' || c == '\\') {
      if (!part.empty ())
        components.push_back (part);
      part.clear ();
    } else {
      part += c;
    }
  }
  if (!part.empty ())
    components.push_back (part);
  if (components.empty ()) {
    if (path.empty ())
      return dos_file_not_found;
    host_path = path;
    return dos_ok;
  }

  for (std::size_t i = 0; i < components.size (); i++) {
    const std::string &c = components[i];
    bool last = i + 1 == components.size ();
    std::string name = c;
    if (c != "." && c != "..") {
      std::string found = find_component (path, c);
      if (!found.empty ())
        name = found;
    }
    path = join (path, name);
    if (!last) {
      host_kind kind;
      if (host_kind_of (path, kind) != host_error::none || kind != host_kind::directory)
        return dos_path_not_found;
    }
  }
  host_path = path;
  return dos_ok;
}

std::vector<std::string> dos_files_named (const std::string &dos_name)
{
  std::string path;
  if (dos_resolve (dos_name, path) != dos_ok)
    return {};
  std::size_t slash = path.rfind ('/');
  if (slash == std::string::npos)
    return entries_named ("", path);
  return entries_named (path.substr (0, slash + 1), path.substr (slash + 1));
}

std::string dos_names_clash (const std::string &dos_name)
{
  std::vector<std::string> names = dos_files_named (dos_name);
  if (names.size () < 2)
    return "";
  std::string words;
  for (std::size_t i = 0; i < names.size (); i++)
    words += (i == 0 ? "" : i + 1 == names.size () ? " and " : ", ") + names[i];
  return words + " differ only in case: keep one of them";
}

int dos_error_of (host_error error)
{
  switch (error) {
    case host_error::none: return dos_ok;
    case host_error::no_file: return dos_file_not_found;
    case host_error::no_path: return dos_path_not_found;
    case host_error::too_many_open: return dos_too_many_open_files;
    case host_error::write_failed: return dos_disk_write_error;
    case host_error::exists: return dos_file_already_exists;
    case host_error::denied:
    case host_error::link_out_of_directory:
    case host_error::not_regular_file: break;
  }
  return dos_access_denied;
}

bool dos_file_exists (const std::string &dos_name)
{
  std::string path;
  host_kind kind;
  if (dos_resolve (dos_name, path) != dos_ok || host_kind_of (path, kind) != host_error::none)
    return false;
  std::string bytes;
  return kind == host_kind::file && host_read_file (path, bytes, dos_no_limit) == host_error::none;
}

int dos_list_directory_checked (const std::string &dos_name, std::vector<std::string> &names)
{
  std::string path;
  names.clear ();
  int code = dos_resolve (dos_name, path);
  if (code == dos_ok)
    code = dos_error_of (host_list_dir (path, names));
  std::sort (names.begin (), names.end ());
  return noted (dos_name, code);
}

int dos_delete_checked (const std::string &dos_name)
{
  return on_host_path (dos_name, host_delete);
}

int dos_create_new_file_checked (const std::string &dos_name)
{
  return on_host_path (dos_name, host_create_new);
}

int dos_move_file_checked (const std::string &dos_name, const std::string &new_dos_name)
{
  std::string from, to;
  int code = dos_resolve (dos_name, from);
  if (code != dos_ok)
    return noted (dos_name, code);
  code = dos_resolve (new_dos_name, to);
  if (code != dos_ok)
    return noted (new_dos_name, code);
  host_error error = host_move_file (from, to);
  if (error == host_error::not_regular_file) {
    host_take_error_text ();
    last_failure = last_part (from) + " is not a regular file: not moved";
    last_refused = false;
    return dos_access_denied;
  }
  return noted (error == host_error::exists ? new_dos_name : dos_name, dos_error_of (error));
}

int dos_entry_of_checked (const std::string &dos_name, dos_entry &entry)
{
  entry = dos_entry ();
  std::string path;
  host_kind kind = host_kind::missing;
  int code = dos_resolve (dos_name, path);
  if (code == dos_ok)
    code = dos_error_of (host_entry_of (path, kind, entry.size));
  switch (kind) {
    case host_kind::missing: entry.kind = dos_entry_kind::missing; break;
    case host_kind::file: entry.kind = dos_entry_kind::file; break;
    case host_kind::directory: entry.kind = dos_entry_kind::directory; break;
    case host_kind::link: entry.kind = dos_entry_kind::link; break;
    case host_kind::other: entry.kind = dos_entry_kind::other; break;
  }
  return noted (dos_name, code);
}

std::string dos_absolute_path (const std::string &dos_name)
{
  std::string path;
  if (dos_resolve (dos_name, path) != dos_ok)
    return "";
  const std::size_t slash = path.rfind ('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr (0, slash);
  const std::string real = host_real_path (dir);
  if (real.empty ())
    return "";
  return (real == "/" ? "" : real) + "/" + (slash == std::string::npos ? path : path.substr (slash + 1));
}

int dos_change_directory_checked (const std::string &dos_name)
{
  return on_host_path (dos_name, host_change_directory);
}

int dos_make_directory_checked (const std::string &dos_name)
{
  std::string path;
  int code = dos_resolve (dos_name, path);
  return code != dos_ok ? code : dos_error_of (host_make_directory (path));
}

int dos_may_write_checked (const std::string &dos_name)
{
  return on_host_path (dos_name, host_may_write);
}

int dos_may_write_directory_checked (const std::string &dos_name)
{
  return on_host_path (dos_name, host_may_write_directory);
}

int dos_read_file_checked (const std::string &dos_name, std::string &bytes, std::size_t limit)
{
  return on_host_path (dos_name,
                       [&] (const std::string &path) { return host_read_file (path, bytes, limit); });
}

int dos_read_no_link_checked (const std::string &dos_name, std::string &bytes, std::size_t limit)
{
  return on_host_path (dos_name, [&] (const std::string &path) {
    return host_read_file (path, bytes, limit, false);
  });
}

int dos_rewrite_file_checked (const std::string &dos_name, const std::string &bytes)
{
  std::string path;
  int code = dos_resolve (dos_name, path);
  return code != dos_ok ? noted (dos_name, code)
                        : noted_host (dos_name, path, host_rewrite_file (path, bytes));
}

int dos_write_target_checked (const std::string &dos_name)
{
  std::string path, target;
  int code = dos_resolve (dos_name, path);
  return code != dos_ok ? noted (dos_name, code)
                        : noted_host (dos_name, path, host_write_target (path, target));
}

void dos_set_refusal_notice (void (*notice) (const std::string &detail))
{
  refusal_notice = notice;
}

void dos_rewrite_file (const std::string &dos_name, const std::string &bytes)
{
  check (dos_rewrite_file_checked (dos_name, bytes));
}

int dos_append_file_checked (const std::string &dos_name, const std::string &bytes)
{
  std::string path;
  int code = dos_resolve (dos_name, path);
  return code != dos_ok ? noted (dos_name, code)
                        : noted_host (dos_name, path, host_append_file (path, bytes));
}

bool dos_append_target_ok (const std::string &dos_name)
{
  std::string path, target;
  if (dos_resolve (dos_name, path) != dos_ok)
    return true;
  host_error error = host_write_target (path, target);
  return error != host_error::link_out_of_directory && error != host_error::not_regular_file;
}

// Text files.

struct text_reader::impl {
  std::string bytes;
  std::size_t pos = 0;
  // The end of the text: the end of the bytes or the first Ctrl-Z.
  std::size_t end = 0;
};

text_reader::text_reader () = default;
text_reader::~text_reader () = default;

int text_reader::open_checked (const std::string &dos_name)
{
  p_.reset ();
  std::string bytes;
  int code = dos_read_file_checked (dos_name, bytes, dos_small_file_limit);
  if (code != dos_ok)
    return code;
  open_text (bytes);
  return dos_ok;
}

void text_reader::open_text (const std::string &bytes)
{
  p_ = std::make_unique<impl> ();
  p_->bytes = bytes;
  p_->end = std::min (p_->bytes.find (ctrl_z), p_->bytes.size ());
}

void text_reader::open (const std::string &dos_name)
{
  check (open_checked (dos_name));
}

bool text_reader::is_open () const
{
  return p_ != nullptr;
}

bool text_reader::eof ()
{
  return p_ == nullptr || p_->pos >= p_->end;
}

std::string text_reader::read_line ()
{
  if (eof ())
    return "";
  std::size_t lf = p_->bytes.find ('\n', p_->pos);
  std::size_t stop = std::min (lf, p_->end);
  std::string line = p_->bytes.substr (p_->pos, stop - p_->pos);
  p_->pos = stop < p_->end ? stop + 1 : p_->end;
  if (stop == lf && !line.empty () && line.back () == '\r')
    line.pop_back ();
  if (line.size () > max_text_line)
    line.resize (max_text_line);
  return line;
}

int text_reader::read_char ()
{
  if (eof ())
    return -1;
  return static_cast<unsigned char> (p_->bytes[p_->pos++]);
}

void text_reader::close ()
{
  p_.reset ();
}

text_writer::text_writer () = default;
text_writer::~text_writer () = default;

void text_writer::create (const std::string &dos_name)
{
  name_ = dos_name;
  bytes_.clear ();
  open_ = true;
}

void text_writer::write (const std::string &text)
{
  if (open_)
    bytes_ += text;
}

void text_writer::write_line (const std::string &text)
{
  if (open_)
    bytes_ += text + "\r\n";
}

int text_writer::close_checked ()
{
  if (!open_)
    return dos_ok;
  open_ = false;
  int code = dos_rewrite_file_checked (name_, bytes_);
  bytes_.clear ();
  return code;
}

void text_writer::close ()
{
  check (close_checked ());
}

bool text_writer::close_unless_refused ()
{
  int code = close_checked ();
  if (code == dos_ok || !last_refused) {
    check (code);
    return true;
  }
  write_standard_warning (last_failure);
  if (refusal_notice != nullptr)
    refusal_notice (last_failure);
  return false;
}

// Record files.

int record_reader::open_checked (const std::string &dos_name, int record_size)
{
  bytes_.clear ();
  pos_ = 0;
  record_size_ = record_size > 0 ? record_size : 1;
  name_ = dos_name;
  return dos_read_file_checked (dos_name, bytes_);
}

void record_reader::open (const std::string &dos_name, int record_size)
{
  check (open_checked (dos_name, record_size));
}

int record_reader::size () const
{
  return static_cast<int> ((bytes_.size () + record_size_ - 1) / record_size_);
}

bool record_reader::eof () const
{
  return pos_ >= bytes_.size ();
}

void record_reader::seek (int record)
{
  pos_ = record > 0 ? static_cast<std::size_t> (record) * record_size_ : 0;
}

int record_reader::read_checked (std::string &record)
{
  std::size_t size = record_size_;
  if (pos_ >= bytes_.size () || bytes_.size () - pos_ < size)
    return noted (name_, dos_read_past_end);
  record = bytes_.substr (pos_, size);
  pos_ += size;
  return dos_ok;
}

std::string record_reader::read ()
{
  std::string record;
  check (read_checked (record));
  return record;
}

void record_reader::close ()
{
  bytes_.clear ();
  pos_ = 0;
}

// Field helpers. A field that would reach past the record grows the record
// on writes and reads as zero.

namespace {

void ensure_size (std::string &rec, std::size_t size)
{
  if (rec.size () < size)
    rec.resize (size, '\0');
}

uint8_t byte_at (const std::string &rec, std::size_t i)
{
  return i < rec.size () ? static_cast<uint8_t> (rec[i]) : 0;
}

}  // namespace

void put_u16 (std::string &rec, int offset, uint16_t v)
{
  ensure_size (rec, offset + 2);
  rec[offset] = static_cast<char> (v & 0xff);
  rec[offset + 1] = static_cast<char> (v >> 8);
}

void put_u32 (std::string &rec, int offset, uint32_t v)
{
  ensure_size (rec, offset + 4);
  for (int i = 0; i < 4; i++)
    rec[offset + i] = static_cast<char> ((v >> (8 * i)) & 0xff);
}

uint16_t get_u16 (const std::string &rec, int offset)
{
  return static_cast<uint16_t> (byte_at (rec, offset) | (byte_at (rec, offset + 1) << 8));
}

uint32_t get_u32 (const std::string &rec, int offset)
{
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--)
    v = (v << 8) | byte_at (rec, offset + i);
  return v;
}

void put_pstring (std::string &rec, int offset, int cap, const std::string &s)
{
  ensure_size (rec, offset + cap + 1);
  std::size_t len = std::min<std::size_t> (s.size (), cap);
  char *field = rec.data () + offset;
  field[0] = static_cast<char> (len);
  std::memcpy (field + 1, s.data (), len);
  std::memset (field + 1 + len, 0, cap - len);
}

std::string get_pstring (const std::string &rec, int offset, int cap)
{
  std::size_t len = std::min<std::size_t> (byte_at (rec, offset), cap);
  const std::size_t from = static_cast<std::size_t> (offset) + 1;
  std::string s = from < rec.size () ? rec.substr (from, len) : std::string ();
  s.resize (len, '\0');
  return s;
}

std::string dos_failure_detail ()
{
  return last_failure;
}

std::string dos_directory_prefix (const std::string &dir)
{
  if (!dir.empty () && (dir.back () == '/' || dir.back () == '\\'))
    return dir;
  const bool slashes = dir.find ('/') != std::string::npos && dir.find ('\\') == std::string::npos;
  return dir + (slashes ? '/' : '\\');
}

int dos_note_failure (const std::string &dos_name, int code)
{
  return noted (dos_name, code);
}
