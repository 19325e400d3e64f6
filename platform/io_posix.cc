/*
 * Repeats the system's write and read from where the last call stopped, keeping no state between
 * calls.
 */
#include "platform/io_posix.h"

#include <cerrno>
#include <unistd.h>

namespace posix_io {

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      // Interrupted before any byte went out, so `text` still starts at the right place.
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

long read_up_to(int fd, unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, data + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes already read stay in `data`, but their count is lost.
      return -1;
    }
    // End of data: 10 bytes left for a `size` of 32 return 10, and none return 0.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

}  // namespace posix_io
