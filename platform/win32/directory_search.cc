// The directory search of Windows: FindFirstFileW and FindNextFileW with the
// whole argument as the pattern. The system matches a pattern against both
// the long name and the 8.3 short name of an entry, so `*.dbf` would also
// find data.dbf_old (short name DATA~1.DBF); an entry that has a short name
// is kept only when its long name, the one given back, matches by the
// program's own rule. Hidden
// and system entries are left out, as DOS's search left them out, and so is
// an entry whose name has no form in the program's code page, with a line
// on standard error: it is never handed on as another name.
#include "platform/directory_search.h"

#include <windows.h>

#include "platform/wildcard_match.h"
#include "platform/win32/names.h"

namespace {

struct WindowsSearch {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW found{};
};

WindowsSearch* open_search(DirectorySearch& search) { return static_cast<WindowsSearch*>(search.handle); }

void close_search(DirectorySearch& search) {
  if (WindowsSearch* open = open_search(search)) {
    ::FindClose(open->find);
    delete open;
  }
  search.handle = nullptr;
}

bool shown_entry(const WIN32_FIND_DATAW& found) {
  return (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// The entry the last call found, when it is one to give back.
bool take_entry(const DirectorySearch& search, const WIN32_FIND_DATAW& found, std::string& name) {
  if (!shown_entry(found)) return false;
  if (!win32_names::to_bytes(found.cFileName, name)) {
    if (!search.counting) win32_names::report_unwritable_name(found.cFileName);
    return false;
  }
  // Without a short name of its own the entry was matched by its long name,
  // by the system's rule (which also lets `*.` find a name without a dot).
  return found.cAlternateFileName[0] == L'\0' || wildcard_match(search.name_pattern, name);
}

// The first entry at or after the one the last call found that is given
// back; the search is closed when there is none.
bool take_next_entry(DirectorySearch& search, std::string& name) {
  WindowsSearch* open = open_search(search);
  for (;;) {
    if (take_entry(search, open->found, name)) return true;
    if (!::FindNextFileW(open->find, &open->found)) {
      close_search(search);
      name.clear();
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
  std::wstring pattern;
  if (!win32_names::to_wide(directory + name_pattern, pattern)) return false;
  WindowsSearch* open = new WindowsSearch;
  open->find = ::FindFirstFileW(pattern.c_str(), &open->found);
  if (open->find == INVALID_HANDLE_VALUE) {
    delete open;
    return false;
  }
  search.handle = open;
  return take_next_entry(search, name);
}

bool find_next_file(DirectorySearch& search, std::string& name) {
  WindowsSearch* open = open_search(search);
  if (open == nullptr) return false;
  if (!::FindNextFileW(open->find, &open->found)) {
    close_search(search);
    return false;
  }
  return take_next_entry(search, name);
}
