// Finding the directory entries that a wildcard pattern matches, one name at
// a time, as DOS's find first / find next do. Each host answers with its own
// directory service.
#pragma once

#include <string>

struct TableFileIndex;

/// One search under way. The host's search stays open until it reports no
/// more names, or the record goes away.
struct DirectorySearch {
  void* handle = nullptr;    // the host's open search, if any
  std::string name_pattern;  // the part of the pattern behind the prefix
  /// Where a host that reads every name of the directory for the search
  /// keeps them, for opening tables later without reading it again; and
  /// where it finds a directory listed before. Null: nowhere.
  TableFileIndex* index = nullptr;
  /// Set for a search that only counts the names, ahead of the one that
  /// takes them: the host then says nothing of the entries it leaves out, so
  /// that each is told once.
  bool counting = false;
  /// Set by the host when the directory could not be read to its end (the
  /// system's error code): the names found are those read before.
  int error = 0;
  DirectorySearch() = default;
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;
  ~DirectorySearch();
};

/// Starts a search for the entries of `directory` (a prefix as typed, the
/// current directory when empty) whose names match `name_pattern`. Hidden
/// entries are never found; subdirectories are, "." and ".." may be. Fails
/// when nothing matches or no search can be made; `search.error` then tells
/// a directory that is there but could not be read from one that is not.
/// On success `name` holds the first name, exactly as the directory stores
/// it.
bool find_first_file(const std::string& directory, const std::string& name_pattern, DirectorySearch& search,
                     std::string& name);

/// The next matching name; false when there are no more, and the search is
/// then closed.
bool find_next_file(DirectorySearch& search, std::string& name);
