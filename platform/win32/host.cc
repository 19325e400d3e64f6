// The host of a Windows process: the console or pipes on the standard
// handles, console keys as DOS read them, and the local clock.
#include <cstring>
#include <string>

#include <conio.h>

#include "platform/host.h"
#include "platform/win32/io.h"
#include "platform/reply_line.h"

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
  win32_io::write_all(::GetStdHandle(STD_ERROR_HANDLE), line);
}

// ---- standard input -------------------------------------------------------------

InputBuffer input;

int in_is_console = -1;

bool stdin_is_console() {
  if (in_is_console < 0) in_is_console = is_console(::GetStdHandle(STD_INPUT_HANDLE)) ? 1 : 0;
  return in_is_console == 1;
}

bool fill_input() {
  const long got = win32_io::read_once(::GetStdHandle(STD_INPUT_HANDLE), input.data, sizeof input.data);
  if (got <= 0) return false;
  // On the console, Ctrl-Z at the start of a line ends the input, as it did
  // on DOS.
  if (stdin_is_console() && input.data[0] == 0x1A) return false;
  input.begin = 0;
  input.end = static_cast<std::size_t>(got);
  return true;
}

int next_input_byte() { return next_buffered_byte(input, fill_input); }

std::optional<ReplyLine> read_line(std::size_t max_length) {
  flush_standard_output();
  return read_reply_line(next_input_byte, max_length);
}

// ---- single keys on the console ---------------------------------------------------

// Ends the program as Ctrl-C on the console does.
constexpr UINT control_c_exit = 0xC000013A;

bool printable_key(int byte) { return byte >= 0x20 && byte != 0x7F; }

int read_key(bool echo) {
  flush_standard_output();
  int first;
  if (input.begin == input.end && stdin_is_console()) {
    // One key without Enter and without echo, as DOS's function 08h gave it.
    // An arrow or function key comes as 0 or E0h and a second code; the
    // second code belongs to the same key and is taken here.
    first = _getch();
    if (first == 0 || first == 0xE0) {
      _getch();
      return first;  // shows nothing, as a control key shows nothing
    }
    if (first == 3) {
      flush_standard_output();
      ::ExitProcess(control_c_exit);
    }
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

}  // namespace

void flush_standard_output() {
  if (out_buffer.empty()) return;
  if (out_error == 0 && !win32_io::write_all(::GetStdHandle(STD_OUTPUT_HANDLE), out_buffer))
    out_error = static_cast<int>(::GetLastError());
  out_buffer.clear();
}

Host system_host() {
  return Host{read_line, read_key, write_out, write_err, today, [] { return 3.30; }, [] {
                // What is still buffered counts too.
                flush_standard_output();
                return out_error;
              },
              MAX_PATH - 1};
}
