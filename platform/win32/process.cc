// The start-up's view of a Windows process: one raw command line, the
// program's path as the loader recorded it, and the standard handles.
#include "platform/process.h"

#include <vector>

#include "platform/win32/io.h"

std::string running_program_path(const char* fallback) {
  // The loader's record may be longer than MAX_PATH; grow until it fits.
  std::vector<char> path(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return fallback == nullptr ? "" : fallback;
    if (length < path.size()) return std::string(path.data(), length);
    if (path.size() >= 32768) return fallback == nullptr ? "" : fallback;
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> raw_command_tail() {
  const char* line = ::GetCommandLineA();
  if (line == nullptr) return std::string();
  // The program's name comes first: a quoted name runs to its closing
  // quote, any other up to the first blank or tab. The tail is the rest.
  const char* p = line;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  }
  return std::string(p);
}

void open_missing_standard_streams() {
  // A program started without one of its standard handles gets the null
  // device there, so that every write and read has a place to go.
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD stream : which) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    const HANDLE null_device =
        ::CreateFileA("NUL", stream == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null_device != INVALID_HANDLE_VALUE) ::SetStdHandle(stream, null_device);
  }
}

void write_error_handle(std::string_view text) {
  win32_io::write_all(::GetStdHandle(STD_ERROR_HANDLE), text);
}

void end_process(int status) { ::ExitProcess(static_cast<UINT>(status)); }
