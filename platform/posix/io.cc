/*
 * Repeats raw reads and writes after a signal or a short count, and gathers a directory's names
 * into one block of the form that sort_names walks.
 */
#include "platform/posix/io.h"

#include <dirent.h>
#include <unistd.h>
#include <cerrno>

namespace posix_io {

volatile sig_atomic_t screen_mid_line = 0;

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Of 10 bytes with 4 taken, the next round offers the last 6.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

long read_at_least(int fd, unsigned char* data, std::size_t wanted, std::size_t room) {
  std::size_t done = 0;
  while (done < wanted) {
    // `room` must be no less than `wanted`: with `room` full, a read of zero bytes returns 0 and
    // would pass for the end.
    const ssize_t got = ::read(fd, data + done, room - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

bool read_directory_names(const std::string& directory, std::string& names, int* error) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return false;
  // readdir tells its end and its failure apart only by errno.
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0 && error != nullptr) *error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.append(name).push_back('\0');
  }
  ::closedir(dir);
  // Kept for the whole run, beside the argument list that is yet to grow.
  names.shrink_to_fit();
  // True even after a failure part-way: `*error` is written only then, so a caller has to clear it
  // beforehand.
  return true;
}

}  // namespace posix_io
