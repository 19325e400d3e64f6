#include "platform/win32/io.h"

#include <algorithm>

namespace win32_io {

namespace {
// One call moves at most this much, so that the count fits a DWORD.
constexpr std::size_t largest_call = 1u << 30;
}  // namespace

volatile long screen_mid_line = 0;

bool write_standard(DWORD which, std::string_view text) {
  if (text.empty()) return true;
  // A write cut short by the end of the run may end anywhere in a line.
  screen_mid_line = 1;
  const bool written = write_all(::GetStdHandle(which), text);
  screen_mid_line = text.back() != '\n';
  return written;
}

bool write_all(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min(text.size(), largest_call));
    if (!::WriteFile(handle, text.data(), size, &written, nullptr)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

long read_once(HANDLE handle, unsigned char* data, std::size_t size) {
  DWORD got = 0;
  if (::ReadFile(handle, data, static_cast<DWORD>(std::min(size, largest_call)), &got, nullptr)) return got;
  return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

long read_at_least(HANDLE handle, unsigned char* data, std::size_t wanted, std::size_t room) {
  std::size_t done = 0;
  while (done < wanted) {
    const long got = read_once(handle, data + done, room - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

}  // namespace win32_io
