// The host of a Windows process: the console or pipes on the standard
// handles, console keys as DOS read them, and the local clock.
#include <algorithm>
#include <cstring>
#include <string>

#include <conio.h>

#include "platform/host.h"
#include "platform/manual.h"
#include "platform/win32/io.h"
#include "platform/win32/names.h"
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

// Input that a file or a pipe brings with a byte-order mark is text in
// UTF-8 or (little-endian, what Windows PowerShell 5's `>` writes) UTF-16,
// not in the code page: the mark is dropped and the text is read in the
// code page, one character at a time. At the first character that has no
// form there, or that is not valid, the input ends with a line on standard
// error, and nothing of the line it stands in is taken.
enum class InputForm { unknown, bytes, utf8, utf16 };
InputForm input_form = InputForm::unknown;
std::string marked_pending;  // marked input read and not yet decoded
bool marked_ended = false;   // no more of it to read
bool marked_refused = false;

long read_standard_input(unsigned char* data, std::size_t size) {
  return win32_io::read_once(::GetStdHandle(STD_INPUT_HANDLE), data, size);
}

constexpr std::size_t wait_for_more = 0, not_valid = static_cast<std::size_t>(-1);

// The first character of the marked input in `pending`, as UTF-16 in
// `character`: the number of bytes it takes, `wait_for_more` when they have
// not all come, `not_valid` when they are no character.
std::size_t next_marked_character(std::string_view pending, std::wstring& character) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(pending[at]); };
  if (input_form == InputForm::utf16) {
    const auto unit = [&](std::size_t at) { return static_cast<wchar_t>(byte(at) | byte(at + 1) << 8); };
    if (pending.size() < 2) return marked_ended && !pending.empty() ? not_valid : wait_for_more;
    character.assign(1, unit(0));
    if (character[0] < 0xD800 || character[0] >= 0xE000) return 2;
    if (character[0] >= 0xDC00) return not_valid;
    if (pending.size() < 4) return marked_ended ? not_valid : wait_for_more;
    character += unit(2);
    return character[1] >= 0xDC00 && character[1] < 0xE000 ? 4 : not_valid;
  }
  const unsigned char lead = byte(0);
  const std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (pending.size() < size) return marked_ended ? not_valid : wait_for_more;
  character.resize(2);
  const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pending.data(), static_cast<int>(size),
                                          character.data(), 2);
  if (units <= 0) return not_valid;
  character.resize(static_cast<std::size_t>(units));
  return size;
}

void refuse_marked_input(std::string_view why) {
  marked_refused = true;
  // Nothing of the line that the character stands in is taken.
  while (input.end > input.begin && input.data[input.end - 1] != '\n') --input.end;
  write_err("Reply not read: " + std::string(why) + "; the input ends there.\n");
}

// Fills `input` from the marked input, in the code page.
bool fill_marked_input() {
  input.begin = input.end = 0;
  std::wstring character;
  std::string bytes;
  for (;;) {
    if (marked_refused) return false;
    std::size_t used = 0;
    while (used < marked_pending.size()) {
      const std::size_t size = next_marked_character(std::string_view(marked_pending).substr(used), character);
      if (size == wait_for_more) break;
      if (size == not_valid) {
        refuse_marked_input(input_form == InputForm::utf16 ? "not valid UTF-16" : "not valid UTF-8");
        break;
      }
      if (!win32_names::to_bytes(character, bytes)) {
        refuse_marked_input(win32_names::shown_text(character) + " is not in code page " +
                            std::to_string(win32_names::code_page()));
        break;
      }
      if (input.end + bytes.size() > sizeof input.data) break;
      std::copy(bytes.begin(), bytes.end(), input.data + input.end);
      input.end += bytes.size();
      used += size;
    }
    marked_pending.erase(0, used);
    if (input.end > 0) return true;
    if (marked_refused || marked_ended) return false;
    unsigned char raw[2048];
    const long got = read_standard_input(raw, sizeof raw);
    if (got <= 0) {
      marked_ended = true;
      if (marked_pending.empty()) return false;
    } else {
      marked_pending.append(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(got));
    }
  }
}

bool fill_input() {
  if (input_form == InputForm::utf8 || input_form == InputForm::utf16) return fill_marked_input();
  long got = read_standard_input(input.data, sizeof input.data);
  if (got <= 0) return false;
  // On the console, Ctrl-Z at the start of a line ends the input, as it did
  // on DOS.
  if (stdin_is_console() && input.data[0] == 0x1A) return false;
  input.begin = 0;
  input.end = static_cast<std::size_t>(got);
  if (input_form == InputForm::unknown && !stdin_is_console()) {
    // The mark is in the first bytes of the input; a pipe may bring them
    // one at a time.
    static const unsigned char utf8_mark[] = {0xEF, 0xBB, 0xBF}, utf16_mark[] = {0xFF, 0xFE};
    auto begins_with = [](const unsigned char* mark, std::size_t size) {
      return std::equal(input.data, input.data + std::min(input.end, size), mark);
    };
    while (input.end < 3 && (begins_with(utf8_mark, 3) || begins_with(utf16_mark, 2)) &&
           (got = read_standard_input(input.data + input.end, sizeof input.data - input.end)) > 0)
      input.end += static_cast<std::size_t>(got);
    std::size_t mark = 0;
    if (input.end >= 3 && begins_with(utf8_mark, 3))
      input_form = InputForm::utf8, mark = 3;
    else if (input.end >= 2 && begins_with(utf16_mark, 2))
      input_form = InputForm::utf16, mark = 2;
    if (mark != 0) {
      marked_pending.assign(reinterpret_cast<const char*>(input.data) + mark, input.end - mark);
      return fill_marked_input();
    }
  }
  input_form = InputForm::bytes;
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

// The README that the zip holds beside the program.
const std::string_view manual_note =
    "\t     Full manual: README.md, in the zip beside schemakr.exe.\n"
    "\tIt sums up every message and exit status.\n";

void flush_standard_output() {
  if (out_buffer.empty()) return;
  if (out_error == 0 && !win32_io::write_all(::GetStdHandle(STD_OUTPUT_HANDLE), out_buffer))
    out_error = static_cast<int>(::GetLastError());
  out_buffer.clear();
}

Host system_host() {
  return Host{read_line, read_key, write_out, write_err, today, [] { return SystemVersion{3, 30}; }, [] {
                // What is still buffered counts too.
                flush_standard_output();
                return out_error;
              },
              MAX_PATH - 1};
}
