// The read of a line typed at the console, as one place that a test can
// stand in for.
#pragma once

#include <windows.h>

namespace win32_console {

/// One call of the console's line read (ReadConsoleW on standard input): up
/// to `size` characters into `chunk` and their number into `got`. When it
/// gives none, GetLastError tells why: ERROR_OPERATION_ABORTED for Ctrl-C.
using LineRead = BOOL (*)(wchar_t* chunk, DWORD size, DWORD* got);

/// The line read the host calls; null, as it starts, for the system's. A
/// test that puts its own here has standard input taken for a console.
extern LineRead line_read;

}  // namespace win32_console
