/*
 * Finds the program through Linux's /proc link and writes error text unbuffered.
 */
#include "platform/process.h"

#include <climits>

#include <unistd.h>

#include "platform/io_posix.h"

std::string running_program_path(const char* fallback) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path without an error, so a full buffer counts as failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return fallback == nullptr ? "" : fallback;
  return std::string(path, static_cast<std::size_t>(length));
}

void write_error_handle(std::string_view text) { posix_io::write_all(STDERR_FILENO, text); }
