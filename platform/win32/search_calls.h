// The system's directory search as the host calls it, as one place that a
// test can stand in for.
#pragma once

#include <windows.h>

namespace win32_search {

/// FindFirstFileW, FindNextFileW and FindClose.
struct Calls {
  HANDLE (*first)(const wchar_t* pattern, WIN32_FIND_DATAW* found);
  BOOL (*next)(HANDLE search, WIN32_FIND_DATAW* found);
  BOOL (*close)(HANDLE search);
};

/// The calls the host makes: the system's as it starts. A test puts its own
/// here to hand back entries that no volume at hand gives, such as long
/// names with and without short names of their own.
extern Calls calls;

}  // namespace win32_search
