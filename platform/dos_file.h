// DOS files as the program sees them: DOS names resolved on the host's file
// system, text files read by lines, record files and whole-file rewrites.
// Operations come in two forms: the checked form returns a DOS error code
// (0 for success); the plain form stops with the run-time error on failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// DOS error codes the platform reports.
enum dos_error : int {
  dos_ok = 0,
  dos_file_not_found = 2,
  dos_path_not_found = 3,
  dos_too_many_open_files = 4,
  dos_access_denied = 5,
  dos_file_already_exists = 80,
  dos_read_past_end = 100,
  dos_disk_write_error = 101,
};

// How the host reports a failed file operation (platform/host/host.h).
enum class host_error;
// The DOS error code for what the host reported.
int dos_error_of (host_error error);

// The host path a DOS name resolves to (case-insensitive lookup of every
// component, both separators, drive letters through ROLVAN_DRIVE_<X>). For a
// name that does not exist yet, the missing parts keep the case as written.
// Returns 0 and sets host_path, or a DOS error code (3 for a missing directory).
int dos_resolve (const std::string &dos_name, std::string &host_path);

// Every file of the DOS name's directory that the name's last component
// names regardless of case, in byte order (on Linux one DOS name can name
// ROLVAN1.CTL and ROLVAN1.ctl both); empty when none does.
std::vector<std::string> dos_files_named (const std::string &dos_name);
// When more than one file answers to the DOS name, the words that name them
// all: "ROLVAN1.CTL and ROLVAN1.ctl differ only in case: keep one of them".
// Empty when one file or none does.
std::string dos_names_clash (const std::string &dos_name);
// The file's own name as the disk spells it (the last part of what the DOS
// name resolves to: "rolvan1.ctl" for ROLVAN1.CTL); the DOS name's last
// part when it does not resolve.
std::string dos_name_on_disk (const std::string &dos_name);

// The latest failed operation's file and why, in the system's words:
// "ROLVAN1.CTL: No such file or directory".
std::string dos_failure_detail ();
// A directory's name ready for a file's name to follow: as it is when it
// ends in either separator, else with the one it uses ("/" when it holds a
// slash and no backslash, else a backslash).
std::string dos_directory_prefix (const std::string &dir);

// Remembers a failed operation of another part of the platform (a lock
// file's) as the latest failure, in the host's words where it gave them;
// returns code.
int dos_note_failure (const std::string &dos_name, int code);

// True when the name opens as a file for reading; never stops the program.
bool dos_file_exists (const std::string &dos_name);

// Whether this program may write the file (or make it, when it is missing),
// as the rewrite and append functions would, without opening or making
// anything: 0, or the DOS error code with dos_failure_detail set.
int dos_may_write_checked (const std::string &dos_name);
// Whether this program may make and delete files in the directory.
int dos_may_write_directory_checked (const std::string &dos_name);

// The names in a directory, sorted (without "." and "..").
int dos_list_directory_checked (const std::string &dos_name, std::vector<std::string> &names);

// Deletes a file.
int dos_delete_checked (const std::string &dos_name);

// Makes a new empty file, such as a busy flag: dos_file_already_exists when
// anything stands at the name already (a symbolic link too, never followed).
int dos_create_new_file_checked (const std::string &dos_name);
// Moves a file to a new name, in another directory as well: renamed, or
// between file systems copied into a new file and then deleted. Never
// follows a symbolic link (one at the old name is moved itself); nothing
// may stand at the new name (dos_file_already_exists), and a directory is
// not moved (dos_access_denied).
int dos_move_file_checked (const std::string &dos_name, const std::string &new_dos_name);

// What stands at a name itself, a symbolic link not followed.
enum class dos_entry_kind { missing, file, directory, link, other };
struct dos_entry {
  dos_entry_kind kind = dos_entry_kind::missing;
  uint64_t size = 0;  // a file's bytes
};
int dos_entry_of_checked (const std::string &dos_name, dos_entry &entry);

// The absolute host path of what a DOS name resolves to, its directory's
// links resolved ("/srv/bbs/door/league/out/00010065-3.rvl"), for another
// program to open; empty when its directory cannot be found.
std::string dos_absolute_path (const std::string &dos_name);

// Makes a directory (not its parents); one that is there already is fine,
// anything else of that name (a link among them) is refused with 5.
int dos_make_directory_checked (const std::string &dos_name);

// Makes a directory the current one.
int dos_change_directory_checked (const std::string &dos_name);

// The most a small file (a control file, a drop file, a text read by lines)
// may hold; a longer one is refused with dos_access_denied.
constexpr std::size_t dos_small_file_limit = 64 * 1024;
// No limit on a file's size.
constexpr std::size_t dos_no_limit = static_cast<std::size_t> (-1);

// Reads a whole file into bytes. Only a regular file is read (a device, a
// pipe or a directory gives dos_access_denied, without waiting for it), and
// only one of at most limit bytes.
int dos_read_file_checked (const std::string &dos_name, std::string &bytes,
                           std::size_t limit = dos_no_limit);
// The same for a file that another program put there: a symbolic link at
// the name is refused (dos_access_denied) rather than followed.
int dos_read_no_link_checked (const std::string &dos_name, std::string &bytes, std::size_t limit);

// Rewrites a file completely and atomically: a temporary file in the same
// directory, flushed to disk, renamed over the old one. A name that is a
// symbolic link is written through only to a regular file in the link's own
// directory (the link stays); any other link, or anything but a regular
// file, is not written: dos_access_denied, and dos_failure_detail says
// "NAME is a symbolic link out of this directory: not written" or
// "NAME is not a regular file: not written" with the name on the disk.
int dos_rewrite_file_checked (const std::string &dos_name, const std::string &bytes);
void dos_rewrite_file (const std::string &dos_name, const std::string &bytes);
// Whether the name may be written by that rule, without writing it: 0, or
// dos_access_denied (or the name's own error) with dos_failure_detail set.
int dos_write_target_checked (const std::string &dos_name);
// The procedure told of each refused file the program goes on without
// (text_writer::close_unless_refused), with dos_failure_detail's words.
void dos_set_refusal_notice (void (*notice) (const std::string &detail));

// A text file open for reading: lines end at LF (a CR before it is dropped),
// a Ctrl-Z ends the file, a line longer than 255 characters is cut and the
// rest of it skipped. Text files are small files (dos_small_file_limit).
class text_reader {
 public:
  text_reader ();
  ~text_reader ();
  text_reader (const text_reader &) = delete;
  text_reader &operator= (const text_reader &) = delete;

  int open_checked (const std::string &dos_name);
  void open (const std::string &dos_name);
  // Reads lines from text already at hand (a file's bytes read another way).
  void open_text (const std::string &bytes);
  bool is_open () const;
  // True at the end of the file (no further line).
  bool eof ();
  // Reads the next line; at the end of the file gives an empty line.
  std::string read_line ();
  // Reads the next character; at the end of the file returns -1.
  int read_char ();
  void close ();

 private:
  struct impl;
  std::unique_ptr<impl> p_;
};

// A text file open for writing, created anew; lines end with CR LF.
// Nothing reaches the disk until close, which rewrites the file atomically.
class text_writer {
 public:
  text_writer ();
  ~text_writer ();
  text_writer (const text_writer &) = delete;
  text_writer &operator= (const text_writer &) = delete;

  void create (const std::string &dos_name);
  void write (const std::string &text);
  void write_line (const std::string &text);
  int close_checked ();
  void close ();
  // Closes as close does, except that a name the write rule refuses is only
  // named, on standard error and to the refusal notice, and the program goes
  // on without the file: false then, true when the file was written.
  bool close_unless_refused ();

 private:
  std::string name_;
  std::string bytes_;
  bool open_ = false;
};

// A file of fixed-size records, opened for reading (the whole file is read at
// open). read past the end stops with error 100.
class record_reader {
 public:
  int open_checked (const std::string &dos_name, int record_size);
  void open (const std::string &dos_name, int record_size);
  // Size in whole records (a trailing short record counts as one).
  int size () const;
  bool eof () const;
  void seek (int record);
  // Reads the next record; a record cut short stops with error 100.
  std::string read ();
  // The whole file as open read it, for a reader that decodes records where
  // they stand.
  const std::string &contents () const { return bytes_; }
  int read_checked (std::string &record);
  void close ();

 private:
  std::string bytes_;
  int record_size_ = 1;
  std::size_t pos_ = 0;
  std::string name_;
};

// Little-endian field helpers for record layouts.
void put_u16 (std::string &rec, int offset, uint16_t v);
void put_u32 (std::string &rec, int offset, uint32_t v);
uint16_t get_u16 (const std::string &rec, int offset);
uint32_t get_u32 (const std::string &rec, int offset);
// A length-prefixed string of capacity cap occupying cap + 1 bytes.
void put_pstring (std::string &rec, int offset, int cap, const std::string &s);
std::string get_pstring (const std::string &rec, int offset, int cap);
