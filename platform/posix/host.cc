// The host of the running process: standard streams, the terminal's key mode
// and the local clock.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <climits>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host.h"
#include "platform/manual.h"
#include "platform/posix/io.h"
#include "platform/posix/stops.h"
#include "platform/reply_line.h"

namespace {

// ---- standard output --------------------------------------------------------

// Output is collected here and written in large pieces when it goes to a file
// or a pipe; on a terminal every write is shown at once.
std::string out_buffer;
int out_is_terminal = -1;  // -1 until first asked
// The first failed write to standard output; after it nothing more is
// written there, since the screen is only a copy and the run goes on.
int out_error = 0;

constexpr std::size_t out_buffer_limit = 64 * 1024;

bool stdout_is_terminal() {
  if (out_is_terminal < 0) out_is_terminal = ::isatty(STDOUT_FILENO) ? 1 : 0;
  return out_is_terminal == 1;
}

void write_out(std::string_view text) {
  if (out_error != 0) return;
  out_buffer.append(text);
  if (stdout_is_terminal() || out_buffer.size() >= out_buffer_limit) flush_standard_output();
}

void write_err(std::string_view text) {
  // What stood on standard output before the message stays before it when
  // both streams go to the same place.
  flush_standard_output();
  // A failed write here is ignored: there is nowhere left to tell of it.
  if (text.empty()) return;
  posix_io::screen_mid_line = 1;
  posix_io::write_all(STDERR_FILENO, text);
  posix_io::screen_mid_line = text.back() != '\n';
}

// ---- standard input ---------------------------------------------------------

InputBuffer input;

bool fill_input() {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, input.data, sizeof input.data);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    input.begin = 0;
    input.end = static_cast<std::size_t>(got);
    return true;
  }
}

int next_input_byte() { return next_buffered_byte(input, fill_input); }

std::optional<ReplyLine> read_line(std::size_t max_length) {
  flush_standard_output();
  std::optional<ReplyLine> line = read_reply_line(next_input_byte, max_length);
  // A terminal has shown the line end typed.
  if (line && ::isatty(STDIN_FILENO)) posix_io::screen_mid_line = 0;
  return line;
}

// ---- single keys on a terminal ------------------------------------------------

// The terminal's modes stand where the signal handlers can put them back.
using posix_stops::key_mode;
using posix_stops::key_mode_active;
using posix_stops::saved_mode;

// Puts the terminal back even when the key read leaves by an unexpected way.
struct KeyModeGuard {
  ~KeyModeGuard() {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    key_mode_active = 0;
    posix_stops::remove_key_handlers();
  }
};

// How many bytes, from the first, belong to one key: an escape sequence (an
// arrow or a function key) or one multi-byte character is one key.
std::size_t key_length(const unsigned char* bytes, std::size_t count) {
  if (bytes[0] == 0x1B) return count;
  std::size_t length = 1;
  if (bytes[0] >= 0xC0)
    while (length < count && (bytes[length] & 0xC0) == 0x80) ++length;
  return length;
}

// Reads one key from the terminal in non-canonical mode without echo. The
// key's bytes go to `key`; returns their number, 0 at end of input.
std::size_t read_terminal_key(unsigned char* key, std::size_t size) {
  posix_stops::install_key_handlers();
  key_mode = saved_mode;
  key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  KeyModeGuard guard;
  key_mode_active = 1;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &key_mode);
  ssize_t got;
  do got = ::read(STDIN_FILENO, key, size);
  while (got < 0 && errno == EINTR);
  if (got <= 0) return 0;
  std::size_t count = static_cast<std::size_t>(got);
  // A lone escape byte may be the start of a sequence whose rest is still on
  // its way; what follows within a moment belongs to the same key.
  while (key[0] == 0x1B && count < size) {
    pollfd more{STDIN_FILENO, POLLIN, 0};
    if (::poll(&more, 1, 30) <= 0) break;
    const ssize_t rest = ::read(STDIN_FILENO, key + count, size - count);
    if (rest <= 0) break;
    count += static_cast<std::size_t>(rest);
  }
  return count;
}

bool printable_key(int byte) { return byte >= 0x20 && byte != 0x7F; }

int read_key(bool echo) {
  flush_standard_output();
  int first;
  std::string shown;
  if (input.begin == input.end && ::tcgetattr(STDIN_FILENO, &saved_mode) == 0) {
    unsigned char key[64];
    const std::size_t count = read_terminal_key(key, sizeof key);
    if (count == 0) return end_of_input;
    const std::size_t length = key_length(key, count);
    // Keys typed after this one wait for the next question.
    std::memcpy(input.data, key + length, count - length);
    input.begin = 0;
    input.end = count - length;
    first = key[0];
    shown.assign(reinterpret_cast<const char*>(key), length);
  } else {
    first = next_input_byte();
    if (first == end_of_input) return end_of_input;
    shown.assign(1, static_cast<char>(first));
  }
  if (echo && printable_key(first)) write_out(shown);
  return first;
}

// ---- clock and version --------------------------------------------------------

Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

// The manual page and the README installed beside it.
const std::string_view manual_note =
    "\t     Full manual: man schemakr. The README, in the sources or\n"
    "\tin share/doc/schemakr, sums up every message and exit status.\n";

void flush_standard_output() {
  if (out_buffer.empty()) return;
  if (out_error == 0) {
    // A write cut short by a signal may end anywhere in a line.
    posix_io::screen_mid_line = 1;
    if (!posix_io::write_all(STDOUT_FILENO, out_buffer)) out_error = errno;
    posix_io::screen_mid_line = out_buffer.back() != '\n';
  }
  out_buffer.clear();
}

Host system_host() {
  posix_stops::install_run_handlers();
  const auto output_error = [] {
    flush_standard_output();
    return out_error;
  };
  return Host{read_line,    read_key,     write_out, write_err, today, [] { return SystemVersion{3, 30}; },
              output_error, PATH_MAX - 1, nullptr};
}
