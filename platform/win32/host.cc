// The host of a Windows process: the console or pipes on the standard
// handles, console keys as DOS read them, and the local clock.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include <conio.h>

#include "platform/host.h"
#include "platform/manual.h"
#include "platform/win32/console_read.h"
#include "platform/win32/io.h"
#include "platform/win32/names.h"
#include "platform/win32/stops.h"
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
  win32_io::write_standard(STD_ERROR_HANDLE, line);
}

// ---- standard input -------------------------------------------------------------

InputBuffer input;

int in_is_console = -1;

bool stdin_is_console() {
  if (win32_console::line_read != nullptr) return true;
  if (in_is_console < 0) in_is_console = is_console(::GetStdHandle(STD_INPUT_HANDLE)) ? 1 : 0;
  return in_is_console == 1;
}

// Input that a file or a pipe brings in UTF-8 with a byte-order mark, or in
// UTF-16 (little-endian, as Windows PowerShell 5's `>` writes it, with or
// without its mark, as `cmd /u` writes it; big-endian with its mark), is
// read in the code page, one character at a time; a mark is dropped. At the
// first character that has no form there, or that is not valid, the input
// ends with a line on standard error, and nothing of the line it stands in
// is taken. Without a mark the form is told by the reply itself: read as
// 16-bit units from the start, a line feed unit (0A 00) that comes before
// any zero unit (00 00) makes it UTF-16; any other input is bytes of the
// code page, in which a zero byte ends the name.
enum class InputForm { unknown, bytes, utf8, utf16le, utf16be };
InputForm input_form = InputForm::unknown;
std::string marked_pending;  // marked input read and not yet decoded
bool marked_ended = false;   // no more of it to read
bool marked_refused = false;

long read_standard_input(unsigned char* data, std::size_t size) {
  return win32_io::read_once(::GetStdHandle(STD_INPUT_HANDLE), data, size);
}

constexpr std::size_t wait_for_more = 0, not_valid = static_cast<std::size_t>(-1);

bool utf16_input() { return input_form == InputForm::utf16le || input_form == InputForm::utf16be; }

// The first character of the marked input in `pending`, as UTF-16 in
// `character`: the number of bytes it takes, `wait_for_more` when they have
// not all come, `not_valid` when they are no character.
std::size_t next_marked_character(std::string_view pending, std::wstring& character) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(pending[at]); };
  if (utf16_input()) {
    const bool big = input_form == InputForm::utf16be;
    const auto unit = [&](std::size_t at) {
      return static_cast<wchar_t>(big ? byte(at) << 8 | byte(at + 1) : byte(at) | byte(at + 1) << 8);
    };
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
        refuse_marked_input(utf16_input() ? "not valid UTF-16" : "not valid UTF-8");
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

// What the input read so far tells of its form, and how many bytes of mark
// stand in front.
struct FormSeen {
  InputForm form = InputForm::unknown;  // unknown: more bytes may still decide it
  std::size_t mark = 0;
  bool big_endian_unmarked = false;
};

// The longest look at the input that the form may need: a reply of the
// longest path in UTF-16, with CR LF. Input that shows no line feed unit by
// then is read as bytes.
constexpr std::size_t longest_form_look = (32767 + 2) * 2;

FormSeen form_of(std::string_view data, bool ended) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(data[at]); };
  const auto begins_with = [&](std::string_view mark) {
    return data.substr(0, std::min(data.size(), mark.size())) == mark.substr(0, std::min(data.size(), mark.size()));
  };
  // A mark is told as soon as its bytes have come; what has not come yet
  // may still complete it.
  for (const auto& [mark, form] : {std::pair{std::string_view("\xEF\xBB\xBF"), InputForm::utf8},
                                   std::pair{std::string_view("\xFF\xFE"), InputForm::utf16le},
                                   std::pair{std::string_view("\xFE\xFF"), InputForm::utf16be}}) {
    if (data.size() >= mark.size() && data.starts_with(mark)) return {form, mark.size()};
    if (!data.empty() && !ended && begins_with(mark)) return {};
  }
  // Without a mark, the first line feed or zero unit decides. A line feed
  // in big-endian order (00 0A) is no character of little-endian text.
  for (std::size_t at = 0; at + 1 < data.size(); at += 2) {
    if (byte(at) == 0x0A && byte(at + 1) == 0) return {InputForm::utf16le};
    if (byte(at) == 0 && byte(at + 1) == 0x0A) return {InputForm::utf16be, 0, true};
    if (byte(at) == 0 && byte(at + 1) == 0) return {InputForm::bytes};
  }
  return ended || data.size() >= longest_form_look ? FormSeen{InputForm::bytes} : FormSeen{};
}

// Bytes read while the form was told, not yet handed on as code-page bytes.
std::string form_look;

bool fill_input() {
  if (input_form != InputForm::unknown && input_form != InputForm::bytes) return fill_marked_input();
  if (input_form == InputForm::unknown) {
    // The form is in the input's first line; a pipe may bring it a few
    // bytes at a time.
    FormSeen seen;
    bool ended = false;
    while ((seen = form_of(form_look, ended)).form == InputForm::unknown) {
      unsigned char raw[2048];
      const long got = read_standard_input(raw, sizeof raw);
      if (got <= 0)
        ended = true;
      else
        form_look.append(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(got));
    }
    input_form = seen.form;
    // UTF-16 without its mark is read as such when little-endian (cmd /u
    // writes it so); big-endian without a mark is no form that Windows
    // writes, and is refused rather than taken for a name cut short.
    if (seen.big_endian_unmarked) {
      form_look.clear();
      input.begin = input.end = 0;
      refuse_marked_input("UTF-16 big-endian without a byte-order mark");
      return false;
    }
    if (input_form != InputForm::bytes) {
      marked_pending = form_look.substr(seen.mark);
      marked_ended = ended;
      form_look.clear();
      return fill_marked_input();
    }
  }
  input.begin = 0;
  if (!form_look.empty()) {
    // What the look at the form read comes first.
    input.end = std::min(form_look.size(), sizeof input.data);
    std::copy_n(form_look.begin(), input.end, input.data);
    form_look.erase(0, input.end);
    return true;
  }
  const long got = read_standard_input(input.data, sizeof input.data);
  if (got <= 0) return false;
  input.end = static_cast<std::size_t>(got);
  return true;
}

int next_input_byte() { return next_buffered_byte(input, fill_input); }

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
  if (input.begin == input.end && stdin_is_console()) return within_units(read_console_line(max_length * most_bytes_per_unit), max_length);
  return within_units(read_reply_line(next_input_byte, max_length * most_bytes_per_unit), max_length);
}

// ---- single keys on the console ---------------------------------------------------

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
  Host host{read_line, read_key, write_out, write_err, today, [] { return SystemVersion{3, 30}; }, [] {
                // What is still buffered counts too.
                flush_standard_output();
                return out_error;
              },
              longest_path, path_over_limit};
  return host;
}
