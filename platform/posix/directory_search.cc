// The directory search of POSIX hosts: the directory's names are read with
// readdir, all at once, and every name is matched by DOS's rule, since the
// system has none. Names that begin with a dot count as hidden. A prefix must
// end in '/' to name a directory, and a pattern with a further separator (a
// wildcard in a directory part) finds nothing. The names read are the same
// ones that opening a table in that directory looks through for a name that
// differs only in case, so they are kept in the run's index when the search
// is given one, and a directory already there is not read again.
#include "platform/directory_search.h"

#include <cerrno>
#include <string_view>

#include "platform/posix/directory_listings.h"
#include "platform/posix/io.h"
#include "platform/wildcard_match.h"

namespace {

// The search under way: the names of the directory, and where the next one
// begins.
struct OpenSearch {
  std::string own_names;  // the names, when there is no index to keep them
  const std::string* names = nullptr;
  std::size_t next = 0;
};

OpenSearch* open_search(DirectorySearch& search) { return static_cast<OpenSearch*>(search.handle); }

void close_search(DirectorySearch& search) {
  delete open_search(search);
  search.handle = nullptr;
}

// A directory that is missing, or no directory, has no names; one that is
// there but cannot be read, wholly or in part, sets the search's error.
bool read_names(const std::string& directory, std::string& names, DirectorySearch& search) {
  if (posix_io::read_directory_names(directory, names, &search.error)) return true;
  if (errno != ENOENT && errno != ENOTDIR) search.error = errno;
  return false;
}

// The names of `directory`, from the index when it holds them, else read and
// kept there. Null when the directory cannot be read.
const std::string* directory_names(const std::string& directory, DirectorySearch& search, OpenSearch& open) {
  if (search.index == nullptr) return read_names(directory, open.own_names, search) ? &open.own_names : nullptr;
  auto& directories = listings_of(*search.index).by_prefix;
  if (const auto known = directories.find(directory); known != directories.end()) return &known->second.names;
  FoldedDirectory listed;
  if (!read_names(directory, listed.names, search)) return nullptr;
  listed.listed_by_search = true;
  return &directories.emplace(directory, std::move(listed)).first->second.names;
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
  search.handle = new OpenSearch;
  open_search(search)->names = directory_names(directory, search, *open_search(search));
  if (open_search(search)->names == nullptr) {
    close_search(search);
    return false;
  }
  return find_next_file(search, name);
}

bool find_next_file(DirectorySearch& search, std::string& name) {
  OpenSearch* open = open_search(search);
  if (open == nullptr) return false;
  const std::string& names = *open->names;
  while (open->next < names.size()) {
    const std::string_view found = names.c_str() + open->next;
    open->next += found.size() + 1;
    if (found.front() == '.') continue;  // hidden
    if (!wildcard_match(std::string_view(search.name_pattern), found, WildcardRule::dos)) continue;
    name.assign(found);
    return true;
  }
  close_search(search);
  return false;
}
