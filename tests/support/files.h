// Whole files for tests: bytes in and out, and text files of CR LF lines.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Writes bytes as the whole file.
inline void write_file (const std::string &name, std::string_view bytes)
{
  std::ofstream (name, std::ios::binary).write (bytes.data (), std::streamsize (bytes.size ()));
}

// A file's bytes; empty when it cannot be read.
inline std::string read_file (const std::string &name)
{
  std::ifstream in (name, std::ios::binary);
  return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char> ());
}

// Lines, each ended by CR LF.
inline std::string crlf_text (const std::vector<std::string> &lines)
{
  std::string text;
  for (const std::string &l : lines)
    text += l + "\r\n";
  return text;
}

// Writes a text file of CR LF lines.
inline void write_lines (const std::string &name, const std::vector<std::string> &lines)
{
  write_file (name, crlf_text (lines));
}

}  // namespace test_support
