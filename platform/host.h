// The narrow interface through which the program reaches the console, the
// clock and the system version. Everything the driver asks of the person at
// the keyboard goes through one Host record, so a test can stand in for the
// person with a few strings.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct Date {
  int year = 0;   // four digits, e.g. 2026
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

/// One reply line as typed, without its line end. `too_long` is set when the
/// line held more than the limit asked for; `refused` when the host could not
/// take it as it was typed and has said why on standard error. `text` then
/// holds nothing.
struct ReplyLine {
  std::string text;
  bool too_long = false;
  bool refused = false;
};

/// The system's version as its two numbers: 3.30 is major 3, minor 30.
struct SystemVersion {
  int major = 3;
  int minor = 30;
};

/// A key value meaning that the input has ended before a key came.
constexpr int end_of_input = -1;

struct Host {
  /// Reads one line of at most `max_length` bytes (on Windows, UTF-16 units:
  /// the units of its path limit); the line feed and a carriage return just
  /// before it are dropped. Nothing at end of input before any byte.
  std::function<std::optional<ReplyLine>(std::size_t max_length)> read_line;
  /// Waits for one key without Enter and returns its first byte (0 to 255), or
  /// `end_of_input`. With `echo` set a printable key is shown as typed.
  std::function<int(bool echo)> read_key;
  /// Standard output: prompts, answers, the screen copy of the module. Once a
  /// write has failed, nothing more is written there for the rest of the run.
  std::function<void(std::string_view)> write_out;
  /// Standard error: one line per unreadable table or failed write. A failed
  /// write there is ignored.
  std::function<void(std::string_view)> write_err;
  /// Today's date from the local clock.
  std::function<Date()> today;
  /// The system version (3.30 where there is no DOS).
  std::function<SystemVersion()> system_version;
  /// The first failure of a write to standard output, as the system's error
  /// code (see describe_error); 0 while every write has gone through. Writes
  /// out first what standard output still holds in a buffer, so the answer
  /// covers every write so far.
  std::function<int()> output_error;
  /// The longest path the host accepts, in bytes (on Windows, UTF-16 units).
  std::size_t max_path_length = 255;
  /// For a host whose limit depends on the path (Windows takes longer paths
  /// behind \\?\): the limit that `path` goes beyond, or 0 when it fits.
  /// Null: its bytes against max_path_length.
  std::function<std::size_t(std::string_view path)> path_over_limit;
};

/// The host of the running process: the real console, terminal or pipes on
/// the standard streams, the local clock. Standard output is flushed after
/// every write when it is a terminal and before every wait for input. A
/// closed pipe on standard output never ends the process.
Host system_host();

/// Writes out whatever standard output still holds in its buffer.
void flush_standard_output();
