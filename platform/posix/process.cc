#include "platform/process.h"

#include <exception>
#include <new>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

#include "platform/name_bytes.h"
#include "platform/output_file.h"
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

namespace {

// The last stop for an allocation that failed where no code could take it:
// the run ends as a short memory does, in one line and with status 255.
// Nothing else can end up here but a fault of the program, which ends so
// too, named for what it is. With no exception at all, memory was too short
// even to make one.
[[noreturn]] void end_for_lack_of_memory() {
  std::string_view reason = "Not enough memory";
  if (const std::exception_ptr failure = std::current_exception()) {
    reason = "Program fault";
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      reason = "Not enough memory";
    } catch (...) {
    }
  }
  if (!abandon_module_file(reason)) {
    write_error_handle(reason);
    write_error_handle("\n");
  }
  end_process(255);
}

}  // namespace

void end_run_when_memory_fails() { std::set_terminate(end_for_lack_of_memory); }

// Names are bytes, and UTF-8 where they are text: no byte behind the first
// of a character is below 80h.
bool is_lead_byte(unsigned char) { return false; }
