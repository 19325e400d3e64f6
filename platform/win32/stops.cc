// Where a run on Windows stops. A console control handler runs on a thread
// of its own, while the main thread may be writing. Every step on the new
// file (making it, each write, the close, putting it in place, removing it)
// holds one lock, and the end of the run takes that lock and keeps it until
// the process has ended: it never meets the file half-way through a step,
// and the main thread takes no step after it.
#include "platform/win32/stops.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/module_file.h"
#include "platform/win32/io.h"

namespace {

SRWLOCK module_lock = SRWLOCK_INIT;

// The status Windows gives a console program that Ctrl-C, Ctrl-Break or the
// console's close has ended (STATUS_CONTROL_C_EXIT).
constexpr UINT control_c_exit = 0xC000013A;

// Ctrl-C, Ctrl-Break and the console's close end the run as they would
// without a handler, but with the module's new file removed and the status
// that says so, never 0 (Wine's own handler ends with 0).
BOOL WINAPI control_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: win32_stops::end_run_by_control_event();
    default: return FALSE;
  }
}

// The longest stop line: the longest path Windows takes (32,767 UTF-16
// units), up to four bytes each, and the words around it.
constexpr std::size_t longest_stop_line = 4 * 32768 + 256;

}  // namespace

namespace win32_stops {

void install_control_handler() { ::SetConsoleCtrlHandler(control_event, TRUE); }

void end_run_by_control_event() noexcept {
  // The lock is taken for good: no step on the new file comes after this.
  ::AcquireSRWLockExclusive(&module_lock);
  abandon_module_file("SCHEMAKR stopped");
  ::TerminateProcess(::GetCurrentProcess(), control_c_exit);
  for (;;) ::Sleep(INFINITE);
}

}  // namespace win32_stops

namespace module_host {

void hold_stops() { ::AcquireSRWLockExclusive(&module_lock); }

void release_stops() { ::ReleaseSRWLockExclusive(&module_lock); }

bool enter_stop() noexcept {
  // For the end for lack of memory, which may come inside a step that holds
  // the lock on this same thread: then no other thread is in a step, and
  // the lock is not waited for. The end by a control event holds it already.
  return ::TryAcquireSRWLockExclusive(&module_lock) != 0;
}

void leave_stop(bool entered) noexcept {
  if (entered) ::ReleaseSRWLockExclusive(&module_lock);
}

bool standard_error_mid_line() noexcept {
  if (!win32_io::screen_mid_line) return false;
  // The same console, or the same file on a disk.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE), error = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  if (::GetConsoleMode(out, &mode) && ::GetConsoleMode(error, &mode)) return true;
  BY_HANDLE_FILE_INFORMATION a, b;
  return ::GetFileType(out) == FILE_TYPE_DISK && ::GetFileType(error) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(out, &a) && ::GetFileInformationByHandle(error, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

void write_stop_line(const std::string_view* pieces, std::size_t count) noexcept {
  // Composed first and written in one call, so that it never comes apart
  // among the lines of a screen copy.
  static char line[longest_stop_line];
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t size = std::min(pieces[i].size(), sizeof line - used);
    std::memcpy(line + used, pieces[i].data(), size);
    used += size;
  }
  win32_io::write_all(::GetStdHandle(STD_ERROR_HANDLE), std::string_view(line, used));
}

const std::string_view stop_line_end = "\r\n";

}  // namespace module_host
