// A fresh directory for one test: made under the temporary directory, the
// current directory meanwhile when asked, and removed with all it holds at
// the end (unless kept, to look at after a failure).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

namespace test_support {

class temp_dir {
 public:
  enum class cwd { stay, enter };

  // Makes <temporary directory>/rolvan-<what>-XXXXXX; with cwd::enter it is
  // the current directory until the end, and the one before comes back.
  explicit temp_dir (const std::string &what, cwd where = cwd::enter)
  {
    std::string pattern = (std::filesystem::temp_directory_path () / ("rolvan-" + what + "-XXXXXX")).string ();
    if (::mkdtemp (pattern.data ()) == nullptr)
      throw std::runtime_error ("no temporary directory " + pattern);
    path_ = pattern;
    if (where == cwd::enter) {
      old_dir_ = std::filesystem::current_path ();
      std::filesystem::current_path (path_);
    }
  }
  ~temp_dir ()
  {
    std::error_code ec;
    if (!old_dir_.empty ())
      std::filesystem::current_path (old_dir_, ec);
    if (keep_)
      return;
    std::filesystem::remove_all (path_, ec);
    if (ec)
      ADD_FAILURE () << "cannot remove " << path_ << ": " << ec.message ();
  }
  temp_dir (const temp_dir &) = delete;
  temp_dir &operator= (const temp_dir &) = delete;

  const std::string &path () const { return path_; }
  // The full path of a file in the directory.
  std::string path (std::string_view name) const { return path_ + "/" + std::string (name); }
  // The directory that was current before (empty with cwd::stay).
  const std::filesystem::path &old_dir () const { return old_dir_; }
  // Leaves the directory and what it holds in place at the end.
  void keep () { keep_ = true; }

 private:
  std::string path_;
  std::filesystem::path old_dir_;
  bool keep_ = false;
};

}  // namespace test_support
