// The directory search of Windows: FindFirstFileA and FindNextFileA with the
// whole argument as the pattern, so that names match by the system's own
// rule. Hidden and system entries are left out, as DOS's search left them
// out.
#include "platform/directory_search.h"

#include <windows.h>

namespace {

struct WindowsSearch {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA found{};
};

WindowsSearch* open_search(DirectorySearch& search) { return static_cast<WindowsSearch*>(search.handle); }

void close_search(DirectorySearch& search) {
  if (WindowsSearch* open = open_search(search)) {
    ::FindClose(open->find);
    delete open;
  }
  search.handle = nullptr;
}

bool shown_entry(const WIN32_FIND_DATAA& found) {
  return (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// The first entry at or after the one the last call found that is not left
// out; the search is closed when there is none.
bool take_shown(DirectorySearch& search, std::string& name) {
  WindowsSearch* open = open_search(search);
  for (;;) {
    if (shown_entry(open->found)) {
      name.assign(open->found.cFileName);
      return true;
    }
    if (!::FindNextFileA(open->find, &open->found)) {
      close_search(search);
      return false;
    }
  }
}

}  // namespace

DirectorySearch::~DirectorySearch() { close_search(*this); }

bool find_first_file(const std::string& directory, const std::string& name_pattern, DirectorySearch& search,
                     std::string& name) {
  close_search(search);
  search.name_pattern = name_pattern;
  const std::string pattern = directory + name_pattern;
  WindowsSearch* open = new WindowsSearch;
  open->find = ::FindFirstFileA(pattern.c_str(), &open->found);
  if (open->find == INVALID_HANDLE_VALUE) {
    delete open;
    return false;
  }
  search.handle = open;
  return take_shown(search, name);
}

bool find_next_file(DirectorySearch& search, std::string& name) {
  WindowsSearch* open = open_search(search);
  if (open == nullptr) return false;
  if (!::FindNextFileA(open->find, &open->found)) {
    close_search(search);
    return false;
  }
  return take_shown(search, name);
}
