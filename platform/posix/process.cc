#include "platform/process.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

#include "platform/name_bytes.h"
#include "platform/posix/io.h"

std::string running_program_path(const char* fallback) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return fallback == nullptr ? "" : fallback;
  return std::string(path, static_cast<std::size_t>(length));
}

// The shell has split and expanded the arguments already.
std::optional<std::string> raw_command_tail() { return std::nullopt; }

void open_missing_standard_streams() {
  // open() takes the lowest free descriptor, so opening the null device while
  // 0, 1 or 2 is closed fills exactly that gap.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);  // the gap was filled meanwhile
  }
}

void write_error_handle(std::string_view text) { posix_io::write_all(STDERR_FILENO, text); }

const std::size_t memory_for_the_run = 0;

// Linux programs print their version for --version; /? is a path there.
const InformationRequests information_requests = {.version = true, .slash_question = false};

void end_process(int status) { ::_exit(status); }

// Names are bytes, and UTF-8 where they are text: no byte behind the first
// of a character is below 80h.
bool is_lead_byte(unsigned char) { return false; }
