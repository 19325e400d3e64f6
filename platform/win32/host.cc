// The host of a Windows process: the console or pipes on the standard
// handles, console keys as DOS read them, and the local clock.
#include <string>

#include <conio.h>

#include "platform/host.h"
#include "platform/manual.h"
#include "platform/reply_line.h"
#include "platform/win32/console_read.h"
#include "platform/win32/io.h"
#include "platform/win32/names.h"
#include "platform/win32/standard_input.h"
#include "platform/win32/stops.h"

namespace {

// ---- standard output and standard error ---------------------------------------

// Both streams are text streams as on DOS: every line feed leaves as a
// carriage return and a line feed. Output is collected here and written in
// large pieces when it goes to a file or a pipe; on a console every write is
// shown at once.
std::string out_buffer;
int out_is_console = -1;  // -1 until first asked
int out_error = 0;        // the first failed write; nothing more is written after it

constexpr std::size_t out_buffer_limit = 64 * 1024;

bool is_console(HANDLE handle) {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

bool stdout_is_console() {
  if (out_is_console < 0) out_is_console = is_console(::GetStdHandle(STD_OUTPUT_HANDLE)) ? 1 : 0;
  return out_is_console == 1;
}

void append_text_stream(std::string& to, std::string_view text) {
  for (std::size_t at; (at = text.find('\n')) != std::string_view::npos; text.remove_prefix(at + 1))
    to.append(text.substr(0, at)).append("\r\n");
  to.append(text);
}

void write_out(std::string_view text) {
  if (out_error != 0) return;
  append_text_stream(out_buffer, text);
  if (stdout_is_console() || out_buffer.size() >= out_buffer_limit) flush_standard_output();
}

void write_err(std::string_view text) {
  // What stood on standard output before the message stays before it when
  // both streams go to the same place. A failed write here has nowhere to be
  // reported.
  flush_standard_output();
  std::string line;
  append_text_stream(line, text);
  win32_io::write_standard(STD_ERROR_HANDLE, line);
}

// ---- standard input -------------------------------------------------------------

int in_is_console = -1;

bool stdin_is_console() {
  if (win32_console::line_read != nullptr) return true;
  if (in_is_console < 0) in_is_console = is_console(::GetStdHandle(STD_INPUT_HANDLE)) ? 1 : 0;
  return in_is_console == 1;
}

// Through a file or a pipe, each byte in the code page, whatever form the
// input came in.
int next_input_byte() { return win32_input::next_byte(write_err); }

// ---- the reply on the console ------------------------------------------------------

// On the console the reply is read as characters (ReadConsoleW), before the
// console turns them into the code page by its best fit: a character that the
// code page lacks refuses the line, with a line on standard error, and the
// name is asked for again. Ctrl-Z at the start of the line ends the input,
// as it did on DOS.
std::string console_line;  // the line taken, in the code page, with its line feed
std::size_t console_at = 0;

int next_console_byte() {
  return console_at < console_line.size() ? static_cast<unsigned char>(console_line[console_at++]) : end_of_input;
}

// The first character of `text` (one or two UTF-16 units).
std::wstring_view first_character(std::wstring_view text) {
  const bool pair = text.size() >= 2 && text[0] >= 0xD800 && text[0] < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000;
  return text.substr(0, pair ? 2 : 1);
}

BOOL system_line_read(wchar_t* chunk, DWORD size, DWORD* got) {
  return ::ReadConsoleW(::GetStdHandle(STD_INPUT_HANDLE), chunk, size, got, nullptr);
}

// Ctrl-C while the line is read gives no characters and
// ERROR_OPERATION_ABORTED: the run ends there as the control event ends it,
// at once rather than by the handler's thread, which would race the end of
// the input. Only a read that gives nothing else (Ctrl-Z, a closed console)
// ends the input.
std::optional<ReplyLine> read_console_line(std::size_t max_length) {
  const win32_console::LineRead read = win32_console::line_read ? win32_console::line_read : system_line_read;
  std::wstring line;
  wchar_t chunk[1024];
  for (;;) {
    DWORD got = 0;
    ::SetLastError(ERROR_SUCCESS);
    const BOOL read_ok = read(chunk, sizeof chunk / sizeof chunk[0], &got);
    if (got == 0 && ::GetLastError() == ERROR_OPERATION_ABORTED) win32_stops::end_run_by_control_event();
    if (!read_ok || got == 0) break;
    line.append(chunk, got);
    if (line.back() == L'\n') break;
  }
  if (line.empty() || line[0] == 0x1A) return std::nullopt;
  std::wstring_view text(line);
  if (text.ends_with(L'\n')) text.remove_suffix(1);
  if (text.ends_with(L'\r')) text.remove_suffix(1);
  std::string bytes;
  if (!win32_names::to_bytes(text, bytes)) {
    std::string character;
    std::wstring_view rest = text;
    while (!rest.empty() && win32_names::to_bytes(first_character(rest), character))
      rest.remove_prefix(first_character(rest).size());
    const std::wstring_view refused = rest.empty() ? text : first_character(rest);
    write_err("Reply not taken: " + win32_names::shown_text(refused) + " is not in code page " +
              std::to_string(win32_names::code_page()) + "\n");
    ReplyLine reply;
    reply.refused = true;
    return reply;
  }
  console_line = bytes + "\n";
  console_at = 0;
  return read_reply_line(next_console_byte, max_length);
}

// The reply's length in UTF-16 units, the units of Windows' path limits, up
// to a zero byte that ends it: up to `max_length` of them, however many
// bytes the code page gives each.
std::optional<ReplyLine> within_units(std::optional<ReplyLine> reply, std::size_t max_length) {
  if (!reply || reply->too_long || reply->refused) return reply;
  std::wstring wide;
  const std::string_view name = std::string_view(reply->text).substr(0, reply->text.find('\0'));
  if (win32_names::to_wide(name, wide) ? wide.size() > max_length : name.size() > max_length) {
    reply->text.clear();
    reply->too_long = true;
  }
  return reply;
}

// A code page's character takes at most 4 bytes (UTF-8 and GB 18030) and at
// least one UTF-16 unit.
constexpr std::size_t most_bytes_per_unit = 4;

std::optional<ReplyLine> read_line(std::size_t max_length) {
  flush_standard_output();
  if (!win32_input::holds_bytes() && stdin_is_console())
    return within_units(read_console_line(max_length * most_bytes_per_unit), max_length);
  return within_units(read_reply_line(next_input_byte, max_length * most_bytes_per_unit), max_length);
}

// ---- single keys on the console ---------------------------------------------------

bool printable_key(int byte) { return byte >= 0x20 && byte != 0x7F; }

int read_key(bool echo) {
  flush_standard_output();
  int first;
  if (!win32_input::holds_bytes() && stdin_is_console()) {
    // One key without Enter and without echo, as DOS's function 08h gave it.
    // An arrow or function key comes as 0 or E0h and a second code; the
    // second code belongs to the same key and is taken here.
    first = _getch();
    if (first == 0 || first == 0xE0) {
      _getch();
      return first;  // shows nothing, as a control key shows nothing
    }
    // Ctrl-C read as a key ends the run as the control event does. (Wine's
    // console sends the control event instead and never hands the key on.)
    if (first == 3) win32_stops::end_run_by_control_event();
  } else {
    first = next_input_byte();
    if (first == end_of_input) return end_of_input;
  }
  if (echo && printable_key(first)) write_out(std::string(1, static_cast<char>(first)));
  return first;
}

// ---- clock and version --------------------------------------------------------------

Date today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay};
}

// ---- path limits ----------------------------------------------------------------

// Windows counts its path limits in UTF-16 units: MAX_PATH with its zero
// unit, and 32,767 behind \\?\, which asks the system to take the path as
// it stands.
constexpr std::size_t plain_path = MAX_PATH - 1, longest_path = 32767;

std::size_t path_over_limit(std::string_view path) {
  const std::size_t limit = path.starts_with("\\\\?\\") ? longest_path : plain_path;
  std::wstring wide;
  // A path that is not valid in the code page names no file; its bytes count.
  const std::size_t length = win32_names::to_wide(path, wide) ? wide.size() : path.size();
  return length > limit ? limit : 0;
}

}  // namespace

win32_console::LineRead win32_console::line_read = nullptr;

// The README that the zip holds beside the program.
const std::string_view manual_note =
    "\t     Full manual: README.md, in the zip beside schemakr.exe.\n"
    "\tIt sums up every message and exit status.\n";

void flush_standard_output() {
  if (out_buffer.empty()) return;
  if (out_error == 0 && !win32_io::write_standard(STD_OUTPUT_HANDLE, out_buffer))
    out_error = static_cast<int>(::GetLastError());
  out_buffer.clear();
}

Host system_host() {
  win32_stops::install_control_handler();
  Host host{read_line,
            read_key,
            write_out,
            write_err,
            today,
            [] {
              return SystemVersion{3, 30};
            },
            [] {
              // What is still buffered counts too.
              flush_standard_output();
              return out_error;
            },
            longest_path,
            path_over_limit};
  return host;
}
