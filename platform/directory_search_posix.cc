// The directory search of POSIX hosts: the directory is read with readdir
// and every name is matched by DOS's rule, since the system has none.
// Names that begin with a dot count as hidden. A prefix must end in '/' to
// name a directory, and a pattern with a further separator (a wildcard in a
// directory part) finds nothing.
#include "platform/directory_search.h"

#include <string_view>

#include <dirent.h>

#include "platform/wildcard_match.h"

namespace {

DIR* open_search(DirectorySearch& search) { return static_cast<DIR*>(search.handle); }

void close_search(DirectorySearch& search) {
  if (search.handle != nullptr) ::closedir(open_search(search));
  search.handle = nullptr;
}

}  // namespace

DirectorySearch::~DirectorySearch() { close_search(*this); }

bool find_first_file(const std::string& directory, const std::string& name_pattern, DirectorySearch& search,
                     std::string& name) {
  close_search(search);
  // Only a slash ends a directory name here; a drive letter or a backslash
  // in front of the pattern names no directory.
  if (!directory.empty() && directory.back() != '/') return false;
  if (name_pattern.find_first_of("/\\") != std::string::npos) return false;
  search.name_pattern = name_pattern;
  search.handle = ::opendir(directory.empty() ? "." : directory.c_str());
  if (search.handle == nullptr) return false;
  return find_next_file(search, name);
}

bool find_next_file(DirectorySearch& search, std::string& name) {
  if (search.handle == nullptr) return false;
  while (const dirent* entry = ::readdir(open_search(search))) {
    const std::string_view found = entry->d_name;
    if (found.front() == '.') continue;  // hidden, and "." and ".."
    if (!wildcard_match(search.name_pattern, found)) continue;
    name.assign(found);
    return true;
  }
  close_search(search);
  return false;
}
