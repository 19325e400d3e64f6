// The host of a DOS program: the standard handles as DOS text streams, keys
// through functions 01h and 08h, the date from 2Ah and the version from 30h.
#include <cstring>
#include <new>
#include <string>

#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/manual.h"
#include "platform/reply_line.h"

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// -1 until first asked, then 0 or 1.
int console_state(int& state, int handle, unsigned console_bit) {
  if (state < 0) {
    unsigned info = 0;
    state = dos::device_information(handle, info) && (info & dos::is_device) != 0 && (info & console_bit) != 0;
  }
  return state;
}

// ---- standard output and standard error ---------------------------------------

// Both are text streams: every line feed leaves as a carriage return and a
// line feed. Standard output is gathered here and written with 40h when the
// buffer is full, after every write when it is the console, and before every
// wait for input.
char out_buffer[128];
std::size_t out_used = 0;
int out_is_console = -1;
int out_error = 0;  // the first failed write; nothing more is written after it

// The bytes this run has written to standard output and standard error.
unsigned long standard_bytes[3];
// Whether the last of them left a line open (read where both are the
// console, so that a stop line begins on a line of its own).
volatile bool mid_line = false;

// Writes all of `size` bytes: 0, or DOS's error code (a short write, the
// disk being full, counts as one). Never a write of 0 bytes, which would cut
// a file short.
int write_all(int handle, const char* data, std::size_t size) {
  while (size > 0) {
    int error = 0;
    const long written = dos::write_handle(handle, data, size, error);
    if (written < 0) return error;
    if (written == 0) return dos::error_disk_full;
    standard_bytes[handle] += static_cast<unsigned long>(written);
    mid_line = data[written - 1] != '\n';
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

void flush_out_buffer() {
  if (out_used == 0) return;
  if (out_error == 0) out_error = write_all(standard_output, out_buffer, out_used);
  out_used = 0;
}

void put_out(char c) {
  if (out_used == sizeof out_buffer) flush_out_buffer();
  out_buffer[out_used++] = c;
}

void write_out(std::string_view text) {
  if (out_error != 0) return;
  for (const char c : text) {
    if (c == '\n') put_out('\r');
    put_out(c);
  }
  if (console_state(out_is_console, standard_output, dos::is_console_output)) flush_out_buffer();
}

void write_err(std::string_view text) {
  // What stood on standard output before the message stays before it when
  // both go to the console. A failed write here has nowhere to be reported.
  flush_out_buffer();
  char line[128];
  std::size_t used = 0;
  for (const char c : text) {
    if (used + 2 > sizeof line) {
      write_all(standard_error, line, used);
      used = 0;
    }
    if (c == '\n') line[used++] = '\r';
    line[used++] = c;
  }
  write_all(standard_error, line, used);
}

// ---- standard input -------------------------------------------------------------

// Ctrl-C as DOS raises it: INT 23h, the program's own handler.
void raise_break() { asm volatile("int $0x23" ::: "memory"); }

// 512 bytes: the answers are a line and a few keys, and the data segment
// keeps the rest for the tables.
BasicInputBuffer<512> input;
int in_is_console = -1;

bool input_is_console() { return console_state(in_is_console, standard_input, dos::is_console_input); }

bool fill_input() {
  int error = 0;
  const long got = dos::read_handle(standard_input, input.data, sizeof input.data, error);
  if (got <= 0) return false;
  if (input_is_console()) {
    // On the console a line that starts with Ctrl-Z ends the input, and
    // Ctrl-C that comes as a byte (DOSBox gives 03h, raising no INT 23h)
    // is Ctrl-C.
    if (input.data[0] == 0x1A) return false;
    for (long i = 0; i < got; ++i)
      if (input.data[i] == 0x03) raise_break();
  }
  input.begin = 0;
  input.end = static_cast<std::size_t>(got);
  return true;
}

int next_input_byte() { return next_buffered_byte(input, fill_input); }

std::optional<ReplyLine> read_line(std::size_t max_length) {
  flush_out_buffer();
#ifdef SCHEMAKR_TEST_SEAMS
  // Where real DOS would see Ctrl-C in the name's line input.
  if (dos::test_seam('L')) raise_break();
#endif
  std::optional<ReplyLine> line = read_reply_line(next_input_byte, max_length);
  // The console has shown the line end typed.
  if (line && input_is_console()) mid_line = false;
  return line;
}

bool printable_key(int byte) { return byte >= 0x20 && byte != 0x7F; }

int read_key(bool echo) {
  flush_out_buffer();
#ifdef SCHEMAKR_TEST_SEAMS
  // Where real DOS would see Ctrl-C at 01h or 08h: INT 23h, as DOS raises
  // it (DOSBox gives the byte 03h instead).
  if (dos::test_seam('K')) raise_break();
  // Where the heap could be short once the list is made: an allocation
  // that finds no room.
  if (dos::test_seam('M')) ::operator delete(::operator new(0xFF00));
#endif
  if (input.begin == input.end && input_is_console()) {
    // One key without Enter: 01h shows it as DOS shows keys, 08h does not;
    // Ctrl-C there is DOS's own business. An arrow or function key comes as
    // 0 and a second code, which belongs to the same key and is taken at
    // once with 08h, so that nothing of it is shown or left for the next
    // question.
    const int first = static_cast<int>(dos::call({.ax = echo ? 0x0100u : 0x0800u}).ax & 0xFF);
    if (first == 0) dos::call({.ax = 0x0800});
    if (first == 0x03) raise_break();
    return first;
  }
  // From a file a key is the next byte, shown as the other hosts show it.
  const int key = next_input_byte();
  if (key == end_of_input) return end_of_input;
  if (echo && printable_key(key)) {
    const char shown = static_cast<char>(key);
    write_out(std::string_view(&shown, 1));
  }
  return key;
}

// ---- clock and version --------------------------------------------------------------

Date today() {
  const dos::Registers r = dos::call({.ax = 0x2A00});
  return Date{static_cast<int>(r.cx), static_cast<int>(r.dx >> 8), static_cast<int>(r.dx & 0xFF)};
}

SystemVersion system_version() {
  const unsigned version = dos::version_word();
  return SystemVersion{static_cast<int>(version & 0xFF), static_cast<int>(version >> 8)};
}

int output_error() {
  flush_out_buffer();
  return out_error;
}

}  // namespace

// The README that the package installs beside BIN\SCHEMAKR.EXE.
const std::string_view manual_note =
    "\t     Full manual: DOC\\SCHEMAKR\\README.TXT, installed with the\n"
    "\tprogram. It sums up every message and exit status.\n";

void flush_standard_output() { flush_out_buffer(); }

unsigned long dos::bytes_written_to(int handle) noexcept { return standard_bytes[handle]; }

bool dos::console_mid_line() noexcept {
  unsigned out = 0, error = 0;
  constexpr unsigned console = dos::is_device | dos::is_console_output;
  return mid_line && dos::device_information(standard_output, out) && (out & console) == console &&
         dos::device_information(standard_error, error) && (error & console) == console;
}

Host system_host() {
  return Host{read_line, read_key, write_out, write_err, today, system_version, output_error, 63, nullptr};
}
