// The start-up's view of a Windows process: one raw command line, the
// program's path as the loader recorded it, and the standard handles.
#include "platform/process.h"

#include <vector>

#include "platform/win32/io.h"
#include "platform/win32/names.h"

namespace {

// The program's full path as the loader recorded it, which may be longer
// than MAX_PATH.
std::wstring loader_path() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) return std::wstring(path.data(), length);
    if (path.size() >= 32768) return std::wstring();
    path.resize(path.size() * 2);
  }
}

// Where each argument of the tail stands, found by the splitting rules of
// the program (blanks and tabs outside double quotes separate; a double
// quote behind an odd run of backslashes is a character): only where an
// argument begins and ends matters here, not its text.
struct Span {
  std::size_t begin, end;
};

std::vector<Span> argument_spans(std::wstring_view tail) {
  std::vector<Span> spans;
  std::size_t i = 0;
  for (;;) {
    while (i < tail.size() && (tail[i] == L' ' || tail[i] == L'\t')) ++i;
    if (i == tail.size()) return spans;
    const std::size_t begin = i;
    bool in_quotes = false;
    while (i < tail.size() && (in_quotes || (tail[i] != L' ' && tail[i] != L'\t'))) {
      if (tail[i] == L'\\') {
        std::size_t run = 0;
        while (i < tail.size() && tail[i] == L'\\') ++run, ++i;
        if (i < tail.size() && tail[i] == L'"') {
          if (run % 2 == 0) in_quotes = !in_quotes;
          ++i;
        }
      } else {
        if (tail[i] == L'"') in_quotes = !in_quotes;
        ++i;
      }
    }
    spans.push_back(Span{begin, i});
  }
}

}  // namespace

std::string running_program_path(const char* fallback) {
  // Slot 0 is never opened or expanded; a path that has no form in the code
  // page is given as its short form, which has one on most systems.
  const std::wstring path = loader_path();
  std::string text;
  if (!path.empty() && win32_names::to_bytes(path, text)) return text;
  std::vector<wchar_t> short_path(32768);
  const DWORD length =
      path.empty() ? 0 : ::GetShortPathNameW(path.c_str(), short_path.data(), static_cast<DWORD>(short_path.size()));
  if (length > 0 && length < short_path.size() &&
      win32_names::to_bytes(std::wstring_view(short_path.data(), length), text))
    return text;
  return fallback == nullptr ? "" : fallback;
}

std::optional<std::string> raw_command_tail() {
  const wchar_t* line = ::GetCommandLineW();
  if (line == nullptr) return std::string();
  // The program's name comes first, cut as the C run-time of Windows cuts
  // it: every double quote in it toggles, and it ends at the first blank or
  // tab outside quotes. So "%~dp0"schemakr.exe and C:\my" "tools\schemakr.exe
  // are one name each. The tail is the rest.
  const wchar_t* p = line;
  for (bool in_quotes = false; *p != L'\0' && (in_quotes || (*p != L' ' && *p != L'\t')); ++p)
    if (*p == L'"') in_quotes = !in_quotes;
  std::wstring_view tail(p);
  // Nothing past a carriage return is read as arguments.
  tail = tail.substr(0, tail.find(L'\r'));
  // The tail in the code page, each argument on its own: an argument that
  // cannot be written there is left out with a line on standard error, so
  // that it is never taken for another name or for a pattern. What stands
  // between the arguments is blanks and tabs.
  std::string bytes;
  std::size_t done = 0;
  for (const Span& span : argument_spans(tail)) {
    for (std::size_t k = done; k < span.begin; ++k) bytes += static_cast<char>(tail[k]);
    const std::wstring_view argument = tail.substr(span.begin, span.end - span.begin);
    std::string text;
    if (win32_names::to_bytes(argument, text)) bytes += text;
    else win32_names::report_unwritable_name(argument);
    done = span.end;
  }
  return bytes;
}

void open_missing_standard_streams() {
  // A program started without one of its standard handles gets the null
  // device there, so that every write and read has a place to go.
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD stream : which) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    const HANDLE null_device =
        ::CreateFileW(L"NUL", stream == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null_device != INVALID_HANDLE_VALUE) ::SetStdHandle(stream, null_device);
  }
}

void write_error_handle(std::string_view text) { win32_io::write_all(::GetStdHandle(STD_ERROR_HANDLE), text); }

const std::size_t memory_for_the_run = 0;

// Windows commands answer /? with their usage, and the tools that came from
// Unix print their version for --version; users of both type them here.
const InformationRequests information_requests = {.version = true, .slash_question = true};

void end_process(int status) { ::ExitProcess(static_cast<UINT>(status)); }
