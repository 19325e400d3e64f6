// Finding the directory entries that a wildcard pattern matches, one name at
// a time, as DOS's find first / find next do.
#pragma once

#include <string>

#include <dirent.h>

/// One search under way. The directory stays open until the search reports
/// no more names, or the record goes away.
struct DirectorySearch {
  DIR* dir = nullptr;
  std::string name_pattern;
  DirectorySearch() = default;
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;
  ~DirectorySearch();
};

/// Starts a search for `name_pattern` in `directory`, a prefix that ends in
/// '/' (the current directory when empty). '*' matches any run of
/// characters, '?' exactly one, ASCII letters in either case, and "*.*" every
/// name. Names that begin with a dot are never found; subdirectories are.
/// Fails when nothing matches, the directory cannot be read, the prefix is
/// not a directory on this host (it must end in '/'), or the pattern holds a
/// further separator (a wildcard in a directory part). On success `name`
/// holds the first name, exactly as stored.
bool find_first_file(const std::string& directory, const std::string& name_pattern, DirectorySearch& search,
                     std::string& name);

/// The next matching name; false when there are no more.
bool find_next_file(DirectorySearch& search, std::string& name);

/// True when `name` matches the wildcard `pattern` by the rules above.
bool wildcard_match(std::string_view pattern, std::string_view name);
