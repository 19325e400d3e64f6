// The directory search of Windows: FindFirstFileW and FindNextFileW with the
// whole argument as the pattern. The system matches a pattern against both
// the long name and the 8.3 short name of an entry, so `*.dbf` would also
// find data.dbf_old (short name DATA~1.DBF), and some volumes keep no short
// names at all. So every entry the search returns is matched again, by its
// long name (the one given back), with the program's matcher by the rule
// the system documents for its search, read over characters as the system
// reads names (each one upper-cased by the invariant rule): the same entries
// on every volume. The check only leaves entries out. Hidden and system
// entries are left out, as DOS's search left them out, and so is an entry
// whose name has no form in the program's code page, with a line on
// standard error: it is never handed on as another name.
#include "platform/directory_search.h"

#include <string>
#include <string_view>

#include <windows.h>

#include "platform/wildcard_match.h"
#include "platform/win32/names.h"
#include "platform/win32/search_calls.h"

namespace {

struct WindowsSearch {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW found{};
  std::wstring name_pattern;  // the pattern behind the prefix, for long names
};

WindowsSearch* open_search(DirectorySearch& search) { return static_cast<WindowsSearch*>(search.handle); }

void close_search(DirectorySearch& search) {
  if (WindowsSearch* open = open_search(search)) {
    win32_search::calls.close(open->find);
    delete open;
  }
  search.handle = nullptr;
}

// `text` upper-cased by the invariant rule of the system, the same for every
// user (a Turkish user's i stays I's partner), as code points.
std::u32string invariant_upper_case(std::wstring_view text) {
  std::wstring upper(text);
  if (!upper.empty() &&
      ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()), upper.data(),
                      static_cast<int>(upper.size()), nullptr, nullptr, 0) != static_cast<int>(upper.size()))
    upper = text;
  std::u32string points;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const char32_t unit = upper[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < upper.size() && upper[i + 1] >= 0xDC00 && upper[i + 1] < 0xE000)
      points += 0x10000 + ((unit - 0xD800) << 10) + (upper[++i] - 0xDC00);
    else points += unit;
  }
  return points;
}

// The long name against the pattern, by the system's rule for its search.
bool long_name_matches(std::wstring_view pattern, std::wstring_view name) {
  return wildcard_match(std::u32string_view(invariant_upper_case(pattern)),
                        std::u32string_view(invariant_upper_case(name)), WildcardRule::windows);
}

// A search that ends with anything but "no more files" has left the rest of
// the directory unread.
void note_failure(DirectorySearch& search) {
  const DWORD error = ::GetLastError();
  if (error != ERROR_NO_MORE_FILES) search.error = static_cast<int>(error);
}

bool shown_entry(const WIN32_FIND_DATAW& found) {
  return (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// The entry the last call found, when it is one to give back.
bool take_entry(const DirectorySearch& search, const WindowsSearch& open, std::string& name) {
  const WIN32_FIND_DATAW& found = open.found;
  if (!shown_entry(found)) return false;
  if (!long_name_matches(open.name_pattern, found.cFileName)) return false;
  if (!win32_names::to_bytes(found.cFileName, name)) {
    if (!search.counting) win32_names::report_unwritable_name(found.cFileName);
    return false;
  }
  return true;
}

// The first entry at or after the one the last call found that is given
// back; the search is closed when there is none.
bool take_next_entry(DirectorySearch& search, std::string& name) {
  WindowsSearch* open = open_search(search);
  for (;;) {
    if (take_entry(search, *open, name)) return true;
    if (!win32_search::calls.next(open->find, &open->found)) {
      note_failure(search);
      close_search(search);
      name.clear();
      return false;
    }
  }
}

}  // namespace

win32_search::Calls win32_search::calls = {
    [](const wchar_t* pattern, WIN32_FIND_DATAW* found) { return ::FindFirstFileW(pattern, found); },
    [](HANDLE search, WIN32_FIND_DATAW* found) { return ::FindNextFileW(search, found); },
    [](HANDLE search) { return ::FindClose(search); }};

DirectorySearch::~DirectorySearch() { close_search(*this); }

bool find_first_file(const std::string& directory, const std::string& name_pattern, DirectorySearch& search,
                     std::string& name) {
  close_search(search);
  search.name_pattern = name_pattern;
  std::wstring pattern;
  std::wstring long_pattern;
  if (!win32_names::to_wide(directory + name_pattern, pattern) || !win32_names::to_wide(name_pattern, long_pattern))
    return false;
  WindowsSearch* open = new WindowsSearch;
  open->name_pattern = std::move(long_pattern);
  open->find = win32_search::calls.first(pattern.c_str(), &open->found);
  if (open->find == INVALID_HANDLE_VALUE) {
    // No match, or no such directory, is no failure of the search.
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME &&
        error != ERROR_BAD_PATHNAME && error != ERROR_INVALID_DRIVE && error != ERROR_DIRECTORY &&
        error != ERROR_NO_MORE_FILES)
      search.error = static_cast<int>(error);
    delete open;
    return false;
  }
  search.handle = open;
  return take_next_entry(search, name);
}

bool find_next_file(DirectorySearch& search, std::string& name) {
  WindowsSearch* open = open_search(search);
  if (open == nullptr) return false;
  if (!win32_search::calls.next(open->find, &open->found)) {
    note_failure(search);
    close_search(search);
    return false;
  }
  return take_next_entry(search, name);
}
