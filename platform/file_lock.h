// Lock files, as DOS's file sharing locked a region of a shared file: a
// program holds an exclusive lock over all of a small file for as long as it
// works, and writes into it who it is. The lock ends with the program, however
// it ends, so a file nobody holds is left over and may be taken.
#pragma once

#include <string>

// What taking a lock file found.
enum class lock_result {
  taken,       // this program holds the lock; the file says who it is
  held,        // a running program holds it; holder_text says who
  not_a_file,  // the name is a symbolic link, a device, a pipe or a directory
  failed,      // the file could not be opened, locked or written (error ())
};

// One lock file, held from take until remove or release. The lock belongs to
// the program, and closing any other descriptor of the same file gives it up:
// a program never opens a lock file it holds.
class dos_lock_file {
 public:
  dos_lock_file () = default;
  ~dos_lock_file ();
  dos_lock_file (const dos_lock_file &) = delete;
  dos_lock_file &operator= (const dos_lock_file &) = delete;

  // Opens the file, creating it when missing, never following a symbolic
  // link, and locks all of it. A file that is held gives its holder's text
  // (at once, or when the holder has not let go within wait_ms
  // milliseconds); one that is not (left by a program that was killed) is
  // taken over. Taken, the file holds exactly text.
  lock_result take (const std::string &dos_name, const std::string &text, int wait_ms = 0);
  // True while this program holds the lock.
  bool held () const { return fd_ >= 0; }
  // The file's text when take found it held.
  const std::string &holder_text () const { return holder_text_; }
  // The DOS error code when take failed; dos_failure_detail names the file
  // and says why in the host's words.
  int error () const { return error_; }
  // Deletes the file and gives the lock up. Returns 0 or a DOS error code
  // (with dos_failure_detail set).
  int remove ();
  // Gives the lock up and leaves the file.
  void release ();

 private:
  int fd_ = -1;
  std::string path_;
  std::string name_;  // the DOS name taken
  std::string holder_text_;
  int error_ = 0;
};
