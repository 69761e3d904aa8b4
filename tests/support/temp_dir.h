// A fresh directory for one test: made under the temporary directory, the
// current directory meanwhile when asked, and removed with all it holds at
// the end (unless kept, to look at after a failure). A death test's child
// (a new process that ends without running destructors) makes its directory
// inside the parent's, so the parent's removal takes it too.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
    const char *parent = ::getenv (parent_variable);
    const bool death_test_child = in_death_test_child ();
    std::filesystem::path base = death_test_child && parent != nullptr
                                   ? std::filesystem::path (parent)
                                   : std::filesystem::temp_directory_path ();
    std::string pattern = (base / ("rolvan-" + what + "-XXXXXX")).string ();
    if (::mkdtemp (pattern.data ()) == nullptr)
      throw std::runtime_error ("no temporary directory " + pattern);
    path_ = pattern;
    if (!death_test_child) {
      if (parent != nullptr)
        old_parent_ = parent;
      ::setenv (parent_variable, path_.c_str (), 1);
    }
    if (where == cwd::enter) {
      old_dir_ = std::filesystem::current_path ();
      std::filesystem::current_path (path_);
    }
  }
  ~temp_dir ()
  {
    std::error_code ec;
    if (!in_death_test_child ()) {
      if (old_parent_.empty ())
        ::unsetenv (parent_variable);
      else
        ::setenv (parent_variable, old_parent_.c_str (), 1);
    }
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
  // True in the new process a death test runs its statement in (known by
  // the flag on its command line, which gtest does not keep readable).
  static bool in_death_test_child ()
  {
    std::ifstream in ("/proc/self/cmdline", std::ios::binary);
    std::string args ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char> ());
    return args.find ("--gtest_internal_run_death_test=") != std::string::npos;
  }

  // Names the newest directory for the death tests' children.
  static constexpr const char *parent_variable = "ROLVAN_TEST_PARENT_DIR";

  std::string path_;
  std::string old_parent_;
  std::filesystem::path old_dir_;
  bool keep_ = false;
};

}  // namespace test_support
