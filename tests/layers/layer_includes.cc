// The layers' rules over the source tree: every link line goes down the
// layers, a file includes headers only of its own library and of the
// libraries its library links (a system library's header too), no POSIX or
// ncurses header is included above the host, and inside door/ no file includes, directly or
// through other files of its folder, a header whose file includes its own.
// Run with the source directory and, for each library and program,
// "name=link,link,..." as the build states its link line.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The links each target may have: game -> door -> comms -> platform ->
// platform_host, game -> game_data -> platform, admin -> game_data,
// install -> platform -> platform_host; the programs link their layers
// (rolvan-admin the game's data alone, no door and no drivers). A layer may
// link those further down, except that only the PC model (platform) links
// the host.
const std::map<std::string, std::set<std::string>> allowed_links = {
  {"platform_host", {}},
  {"platform", {"platform_host"}},
  {"comms_port", {"platform"}},
  {"comms", {"comms_port", "platform"}},
  {"door", {"comms_port", "comms", "platform"}},
  {"game_data", {"platform"}},
  {"game", {"game_data", "door", "comms_port", "comms", "platform"}},
  {"admin", {"game_data", "platform"}},
  {"installer", {"platform"}},
  {"rolvan", {"game", "game_data", "door", "comms_port", "comms", "platform"}},
  {"rolvan-admin", {"admin", "game_data", "platform"}},
  {"rolvan-install", {"installer", "platform"}},
};

// Which target a file belongs to, by its path from the top; the first
// matching prefix wins. Empty for a file of no library.
std::string owner_of (const std::string &path)
{
  static const std::vector<std::pair<std::string, std::string>> owners = {
    {"platform/host/", "platform_host"},
    {"platform/", "platform"},
    {"comms/port.h", "comms_port"},
    {"comms/", "comms"},
    {"door/", "door"},
    {"game/main.cc", "rolvan"},
    {"game/admin_main.cc", "rolvan-admin"},
    {"game/admin", "admin"},
    {"game/data/", "game_data"},
    {"game/", "game"},
    {"install/main.cc", "rolvan-install"},
    {"install/", "installer"},
  };
  for (const auto &[prefix, owner] : owners)
    if (path.rfind (prefix, 0) == 0)
      return owner;
  return "";
}

// System headers that belong to the host alone.
bool host_only_header (const std::string &name)
{
  static const std::set<std::string> names = {
    "unistd.h", "fcntl.h", "termios.h", "poll.h", "pthread.h", "errno.h", "cerrno",
    "signal.h", "csignal", "dirent.h", "dlfcn.h", "langinfo.h", "spawn.h", "curses.h",
    "ncurses.h", "term.h", "chrono", "syslog.h",
  };
  static const std::vector<std::string> prefixes = {"sys/", "arpa/", "netinet/", "net/", "ncurses"};
  if (names.count (name) != 0)
    return true;
  return std::any_of (prefixes.begin (), prefixes.end (),
                      [&] (const std::string &p) { return name.rfind (p, 0) == 0; });
}

// Headers of a system library, and the link that library is on a link line
// by: only a library that links it includes them.
const std::map<std::string, std::string> library_headers = {
  {"sodium.h", "PkgConfig::SODIUM"},
};

std::vector<std::string> split (const std::string &text, char sep)
{
  std::vector<std::string> parts;
  std::stringstream in (text);
  std::string part;
  while (std::getline (in, part, sep))
    if (!part.empty ())
      parts.push_back (part);
  return parts;
}

// The headers of its own folder a file includes, by their path without ".h".
std::set<std::string> folder_includes (const fs::path &file, const std::string &folder)
{
  static const std::regex local_include (R"(^\s*#\s*include\s*"([^"]+)\.h")");
  std::set<std::string> found;
  std::ifstream in (file);
  std::string line;
  while (std::getline (in, line)) {
    std::smatch m;
    if (std::regex_search (line, m, local_include) && fs::path (m[1].str ()).parent_path () == folder)
      found.insert (m[1]);
  }
  return found;
}

// The circles inside a folder: a file (its .cc and .h together) that reaches
// its own header through the headers of the folder it includes. Each circle
// is named once, by the files along it.
void folder_circles (const fs::path &root, const std::string &folder,
                     const std::function<void (const std::string &)> &fault)
{
  std::map<std::string, std::set<std::string>> includes;
  for (const auto &entry : fs::directory_iterator (root / folder)) {
    std::string ext = entry.path ().extension ().string ();
    if (!entry.is_regular_file () || (ext != ".cc" && ext != ".h"))
      continue;
    std::string file = folder + "/" + entry.path ().stem ().string ();
    for (const std::string &header : folder_includes (entry.path (), folder))
      if (header != file)
        includes[file].insert (header);
  }
  std::set<std::set<std::string>> named;
  for (const auto &[start, first] : includes) {
    // Depth first from the file, with the path that led to each one reached.
    std::vector<std::vector<std::string>> paths = {{start}};
    std::set<std::string> seen;
    while (!paths.empty ()) {
      std::vector<std::string> path = paths.back ();
      paths.pop_back ();
      for (const std::string &next : includes[path.back ()]) {
        if (next == start) {
          std::set<std::string> members (path.begin (), path.end ());
          if (named.insert (members).second) {
            std::string text = folder + " has a circle: ";
            for (const std::string &f : path)
              text += f + " -> ";
            fault (text + start);
          }
        } else if (seen.insert (next).second) {
          std::vector<std::string> longer = path;
          longer.push_back (next);
          paths.push_back (longer);
        }
      }
    }
  }
}

}  // namespace

int main (int argc, char **argv)
{
  if (argc < 2) {
    std::cerr << "usage: layer_includes SOURCE_DIR [target=link,link...]...\n";
    return 2;
  }
  const fs::path root = argv[1];
  int faults = 0;
  auto fault = [&] (const std::string &text) {
    std::cerr << text << "\n";
    faults++;
  };

  // The link lines as the build states them: the layers' links, and the
  // system libraries each links apart.
  std::map<std::string, std::set<std::string>> links, system_links;
  for (int i = 2; i < argc; i++) {
    std::string arg = argv[i];
    std::string::size_type eq = arg.find ('=');
    std::string target = arg.substr (0, eq);
    if (allowed_links.count (target) == 0) {
      fault ("unknown target " + target);
      continue;
    }
    links[target];
    if (eq == std::string::npos)
      continue;
    for (const std::string &link : split (arg.substr (eq + 1), ',')) {
      if (allowed_links.count (link) == 0) {
        system_links[target].insert (link);
        continue;
      }
      if (allowed_links.at (target).count (link) == 0)
        fault (target + " links " + link + ", which is not below it");
      links[target].insert (link);
    }
  }
  for (const auto &[target, allowed] : allowed_links)
    if (links.count (target) == 0)
      fault ("no link line given for " + target);

  const std::regex include_line (R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  for (const char *dir : {"platform", "comms", "door", "game", "install"}) {
    for (const auto &entry : fs::recursive_directory_iterator (root / dir)) {
      std::string ext = entry.path ().extension ().string ();
      if (!entry.is_regular_file () || (ext != ".cc" && ext != ".h"))
        continue;
      std::string name = fs::relative (entry.path (), root).generic_string ();
      std::string owner = owner_of (name);
      std::ifstream in (entry.path ());
      std::string line;
      for (int number = 1; std::getline (in, line); number++) {
        std::smatch m;
        if (!std::regex_search (line, m, include_line))
          continue;
        std::string where = name + ":" + std::to_string (number) + ": ";
        std::string header = m[2];
        if (m[1] == "<") {
          if (owner != "platform_host" && host_only_header (header))
            fault (where + "<" + header + "> belongs to the host (platform/host/)");
          auto library = library_headers.find (header);
          if (library != library_headers.end () && system_links[owner].count (library->second) == 0)
            fault (where + "<" + header + "> is of " + library->second + ", which " + owner
                   + " does not link");
          continue;
        }
        // The build's generated headers (the version) serve every layer.
        if (header.rfind ("rolvan/", 0) == 0)
          continue;
        std::string layer = owner_of (header);
        if (layer.empty ())
          fault (where + owner + " includes " + header + ", which is of no library");
        else if (layer != owner && links[owner].count (layer) == 0)
          fault (where + owner + " includes " + header + ", a header of " + layer +
                 ", which " + owner + " does not link");
      }
    }
  }
  for (const char *folder : {"door", "game", "game/data"})
    folder_circles (root, folder, fault);
  return faults == 0 ? 0 : 1;
}
