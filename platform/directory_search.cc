#include "platform/directory_search.h"

#include <string_view>

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool match_here(std::string_view pattern, std::string_view name) {
  // The usual two-pointer match: on a mismatch, let the last '*' take one
  // more character and try again.
  std::size_t p = 0, n = 0, star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p, ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (match_here(pattern, name)) return true;
  // As on DOS, an extension of ".*" also lets a name without any dot match.
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         match_here(pattern.substr(0, pattern.size() - 2), name);
}

DirectorySearch::~DirectorySearch() {
  if (dir != nullptr) ::closedir(dir);
}

bool find_first_file(const std::string& directory, const std::string& name_pattern, DirectorySearch& search,
                     std::string& name) {
  if (search.dir != nullptr) ::closedir(search.dir);
  search.dir = nullptr;
  // Only a slash ends a directory name here; a drive letter or a backslash
  // in front of the pattern names no directory.
  if (!directory.empty() && directory.back() != '/') return false;
  if (name_pattern.find_first_of("/\\") != std::string::npos) return false;
  search.name_pattern = name_pattern;
  search.dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (search.dir == nullptr) return false;
  return find_next_file(search, name);
}

bool find_next_file(DirectorySearch& search, std::string& name) {
  if (search.dir == nullptr) return false;
  while (const dirent* entry = ::readdir(search.dir)) {
    const std::string_view found = entry->d_name;
    if (found.front() == '.') continue;  // hidden, and "." and ".."
    if (!wildcard_match(search.name_pattern, found)) continue;
    name.assign(found);
    return true;
  }
  ::closedir(search.dir);
  search.dir = nullptr;
  return false;
}
