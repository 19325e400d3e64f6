// The system's calls that put the module's new file under its name, as one
// place that a test can stand in for.
#pragma once

#include <windows.h>

namespace win32_replace {

/// ReplaceFileW and MoveFileExW.
struct Calls {
  using Replace = BOOL(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup, DWORD flags,
                       void* exclude, void* reserved);
  using Move = BOOL(const wchar_t* existing, const wchar_t* new_name, DWORD flags);
  Replace* replace;
  Move* move;
};

/// The calls the host makes: the system's as it starts. A test puts its own
/// here to fail a step that no volume at hand fails, such as a replace that
/// takes the old file away and then cannot give the new one its name.
extern Calls calls;

}  // namespace win32_replace
