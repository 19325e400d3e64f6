// Preloaded into the program by the fault tests: the close of a file whose
// name (its last path component) begins with SCHEMAKR_TEST_FAILING_CLOSE
// closes it and then
// reports EIO, as a network file system does for a write that failed after
// the system had accepted it. Every other close passes straight through.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace {

bool is_failing_file(int fd) {
  const char* failing = std::getenv("SCHEMAKR_TEST_FAILING_CLOSE");
  if (failing == nullptr) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  const char* slash = std::strrchr(target, '/');
  return std::strncmp(slash == nullptr ? target : slash + 1, failing, std::strlen(failing)) == 0;
}

}  // namespace

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const Close real_close = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
  const bool fail = is_failing_file(fd);
  const int result = real_close(fd);
  if (!fail || result != 0) return result;
  errno = EIO;
  return -1;
}
