// Lock files by DOS name over the host's record locks: the name resolved as
// every DOS name is, the host's errors turned into DOS error codes and a
// failure's words kept as every DOS file operation's are.
#include "platform/file_lock.h"

#include "platform/dos_file.h"
#include "platform/host/host.h"

dos_lock_file::~dos_lock_file ()
{
  release ();
}

lock_result dos_lock_file::take (const std::string &dos_name, const std::string &text, int wait_ms)
{
  release ();
  holder_text_.clear ();
  std::string path;
  if ((error_ = dos_resolve (dos_name, path)) != dos_ok) {
    dos_note_failure (dos_name, error_);
    return lock_result::failed;
  }
  host_error error = host_error::none;
  switch (host_take_lock (path, text, wait_ms, fd_, holder_text_, error)) {
  case host_lock::taken:
    path_ = path;
    name_ = dos_name;
    return lock_result::taken;
  case host_lock::held:
    return lock_result::held;
  case host_lock::not_a_file:
    return lock_result::not_a_file;
  case host_lock::failed:
    break;
  }
  error_ = dos_note_failure (dos_name, dos_error_of (error));
  return lock_result::failed;
}

int dos_lock_file::remove ()
{
  if (fd_ < 0)
    return dos_ok;
  int code = dos_error_of (host_remove_lock (path_, fd_));
  if (code != dos_ok)
    dos_note_failure (name_, code);
  fd_ = -1;
  path_.clear ();
  return code;
}

void dos_lock_file::release ()
{
  host_release_lock (fd_);
  fd_ = -1;
  path_.clear ();
}
