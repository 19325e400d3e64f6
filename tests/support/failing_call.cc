// Preloaded into the program by the fault tests: makes one call of the
// system fail, chosen by kind and by its place among the calls of that kind,
// so that a test can fail every call a run makes, one run at a time.
//
//   SCHEMAKR_TEST_FAIL_KIND   open, read, write, close, fstat, opendir,
//                             readdir, rename, fsync, unlink, ftruncate,
//                             fchmod or fchown
//   SCHEMAKR_TEST_FAIL_AT     which call of that kind fails, from 1
//   SCHEMAKR_TEST_FAIL_ERRNO  the error it gives (a number; EIO when unset;
//                             for fchmod, 0: the call does nothing and
//                             succeeds)
//   SCHEMAKR_TEST_FAIL_FROM_THEN_ON  when set, every later call of the kind
//                             fails too, as a disk that has gone does
//   SCHEMAKR_TEST_FAIL_ALSO   a second kind, every call of which fails with
//                             the same error, for a failure on the way out
//                             of another one
//   SCHEMAKR_TEST_SIGNAL_AFTER  a signal number: the chosen call does not
//                             fail but is made, and then the process gets
//                             that signal, as from a user or a shell
//   SCHEMAKR_TEST_CALL_COUNTS a file that gets, when the program exits, one
//                             line "KIND COUNT" for each kind
//
// Each kind counts every entry point of the C library that does its work:
// open also counts openat, creat and the mkstemp family, fstat the whole
// stat family, and so on. A failing close closes the descriptor first, as
// Linux always does. The library's own calls inside one of these functions
// (opendir's open, for one) are not seen.
//
// No system header that declares these functions is included, so that each
// one can be defined here with C linkage whatever the headers say of it;
// structures are passed through as untyped pointers.
#include <cerrno>
#include <cstdarg>
#include <cstddef>

#include <dlfcn.h>

extern "C" char* getenv(const char* name) noexcept;
extern "C" int raise(int signal_number) noexcept;

namespace {

using ssize = long;
using offset = long;
using mode = unsigned int;

enum Kind {
  open_kind,
  read_kind,
  write_kind,
  close_kind,
  fstat_kind,
  opendir_kind,
  readdir_kind,
  rename_kind,
  fsync_kind,
  unlink_kind,
  ftruncate_kind,
  fchmod_kind,
  fchown_kind,
  kind_count
};
const char* const kind_names[kind_count] = {"open",   "read",  "write",  "close",     "fstat",  "opendir", "readdir",
                                            "rename", "fsync", "unlink", "ftruncate", "fchmod", "fchown"};

// The flags of open that mean a mode follows (Linux: O_CREAT, O_TMPFILE).
constexpr int creating_flags = 0100 | 020000000;

bool same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

long number_of(const char* text) {
  long value = 0;
  for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return value;
}

struct Plan {
  bool ready = false;
  int kind = -1;  // the kind that fails; -1: none
  int also = -1;  // a kind of which every call fails; -1: none
  long at = 0;
  int error = EIO;
  bool from_then_on = false;
  int signal_after = 0;     // the signal to raise after the chosen call; 0: it fails
  bool signal_due = false;  // the chosen call is under way
  const char* counts_file = nullptr;
  long counts[kind_count] = {};
};

Plan plan;

void read_plan() {
  plan.ready = true;
  const char* kind = getenv("SCHEMAKR_TEST_FAIL_KIND");
  const char* also = getenv("SCHEMAKR_TEST_FAIL_ALSO");
  for (int k = 0; k < kind_count; ++k) {
    if (kind != nullptr && same_text(kind, kind_names[k])) plan.kind = k;
    if (also != nullptr && same_text(also, kind_names[k])) plan.also = k;
  }
  plan.at = number_of(getenv("SCHEMAKR_TEST_FAIL_AT"));
  if (const char* error = getenv("SCHEMAKR_TEST_FAIL_ERRNO")) plan.error = static_cast<int>(number_of(error));
  plan.from_then_on = getenv("SCHEMAKR_TEST_FAIL_FROM_THEN_ON") != nullptr;
  plan.signal_after = static_cast<int>(number_of(getenv("SCHEMAKR_TEST_SIGNAL_AFTER")));
  plan.counts_file = getenv("SCHEMAKR_TEST_CALL_COUNTS");
}

// Counts one call of `kind`; true when this one is to fail. When the
// chosen call is to be followed by a signal instead, it is marked due.
bool failing(Kind kind) {
  if (!plan.ready) read_plan();
  const long count = ++plan.counts[kind];
  if (kind == plan.also) return true;
  if (kind != plan.kind) return false;
  const bool chosen = count == plan.at || (plan.from_then_on && count > plan.at);
  if (chosen && plan.signal_after != 0) {
    plan.signal_due = true;
    return false;
  }
  return chosen;
}

// What the call returned, once the signal due after it has been raised.
template <typename Result>
Result after(Result result) {
  if (plan.signal_due) {
    plan.signal_due = false;
    const int saved = errno;
    raise(plan.signal_after);
    errno = saved;
  }
  return result;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The next library's `name`, looked up once.
#define REAL(type, name) static const auto real = next<type>(#name);

// The call fails with the planned error, and returns `failed`; so does one
// that has no next library's function to call.
#define FAIL_IF(kind, failed)                      \
  if (real == nullptr || failing(kind)) {          \
    errno = real == nullptr ? ENOSYS : plan.error; \
    return failed;                                 \
  }

// Writes the counts when the program ends by exit.
__attribute__((destructor)) void write_counts() {
  if (!plan.ready || plan.counts_file == nullptr) return;
  using Open = int (*)(const char*, int, ...);
  using Write = ssize (*)(int, const void*, std::size_t);
  using Close = int (*)(int);
  const auto real_open = next<Open>("open");
  const auto real_write = next<Write>("write");
  const auto real_close = next<Close>("close");
  if (real_open == nullptr || real_write == nullptr || real_close == nullptr) return;
  const int fd = real_open(plan.counts_file, 01 | 0100 | 01000, 0644);  // O_WRONLY|O_CREAT|O_TRUNC
  if (fd < 0) return;
  char text[32 * kind_count];
  std::size_t length = 0;
  for (int k = 0; k < kind_count; ++k) {
    for (const char* c = kind_names[k]; *c != '\0'; ++c) text[length++] = *c;
    text[length++] = ' ';
    char digits[24];
    int n = 0;
    long value = plan.counts[k];
    do digits[n++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (n > 0) text[length++] = digits[--n];
    text[length++] = '\n';
  }
  for (std::size_t done = 0; done < length;) {
    const ssize put = real_write(fd, text + done, length - done);
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  real_close(fd);
}

}  // namespace

extern "C" {

// ---- open -------------------------------------------------------------------

#define OPEN_LIKE(name)                        \
  int name(const char* path, int flags, ...) { \
    mode m = 0;                                \
    if (flags & creating_flags) {              \
      va_list rest;                            \
      va_start(rest, flags);                   \
      m = va_arg(rest, mode);                  \
      va_end(rest);                            \
    }                                          \
    REAL(int (*)(const char*, int, ...), name) \
    FAIL_IF(open_kind, -1)                     \
    return after(real(path, flags, m));        \
  }
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(name)                               \
  int name(int dir, const char* path, int flags, ...) { \
    mode m = 0;                                         \
    if (flags & creating_flags) {                       \
      va_list rest;                                     \
      va_start(rest, flags);                            \
      m = va_arg(rest, mode);                           \
      va_end(rest);                                     \
    }                                                   \
    REAL(int (*)(int, const char*, int, ...), name)     \
    FAIL_IF(open_kind, -1)                              \
    return after(real(dir, path, flags, m));            \
  }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

// The fortified forms, which take no mode.
#define OPEN_CHECKED(name)                \
  int name(const char* path, int flags) { \
    REAL(int (*)(const char*, int), name) \
    FAIL_IF(open_kind, -1)                \
    return after(real(path, flags));      \
  }
OPEN_CHECKED(__open_2)
OPEN_CHECKED(__open64_2)

#define OPENAT_CHECKED(name)                       \
  int name(int dir, const char* path, int flags) { \
    REAL(int (*)(int, const char*, int), name)     \
    FAIL_IF(open_kind, -1)                         \
    return after(real(dir, path, flags));          \
  }
OPENAT_CHECKED(__openat_2)
OPENAT_CHECKED(__openat64_2)

#define CREAT_LIKE(name)                   \
  int name(const char* path, mode m) {     \
    REAL(int (*)(const char*, mode), name) \
    FAIL_IF(open_kind, -1)                 \
    return after(real(path, m));           \
  }
CREAT_LIKE(creat)
CREAT_LIKE(creat64)

#define MKSTEMP_LIKE(name, parameters, arguments, type) \
  int name parameters {                                 \
    REAL(type, name)                                    \
    FAIL_IF(open_kind, -1)                              \
    return after(real arguments);                       \
  }
MKSTEMP_LIKE(mkstemp, (char* pattern), (pattern), int (*)(char*))
MKSTEMP_LIKE(mkstemp64, (char* pattern), (pattern), int (*)(char*))
MKSTEMP_LIKE(mkostemp, (char* pattern, int flags), (pattern, flags), int (*)(char*, int))
MKSTEMP_LIKE(mkostemp64, (char* pattern, int flags), (pattern, flags), int (*)(char*, int))
MKSTEMP_LIKE(mkstemps, (char* pattern, int suffix), (pattern, suffix), int (*)(char*, int))
MKSTEMP_LIKE(mkostemps, (char* pattern, int suffix, int flags), (pattern, suffix, flags), int (*)(char*, int, int))

// ---- read and write -----------------------------------------------------------

ssize read(int fd, void* data, std::size_t size) {
  REAL(ssize(*)(int, void*, std::size_t), read)
  FAIL_IF(read_kind, -1)
  return after(real(fd, data, size));
}

ssize __read_chk(int fd, void* data, std::size_t size, std::size_t room) {
  REAL(ssize(*)(int, void*, std::size_t, std::size_t), __read_chk)
  FAIL_IF(read_kind, -1)
  return after(real(fd, data, size, room));
}

ssize pread(int fd, void* data, std::size_t size, offset at) {
  REAL(ssize(*)(int, void*, std::size_t, offset), pread)
  FAIL_IF(read_kind, -1)
  return after(real(fd, data, size, at));
}

ssize pread64(int fd, void* data, std::size_t size, offset at) {
  REAL(ssize(*)(int, void*, std::size_t, offset), pread64)
  FAIL_IF(read_kind, -1)
  return after(real(fd, data, size, at));
}

ssize readv(int fd, const void* pieces, int count) {
  REAL(ssize(*)(int, const void*, int), readv)
  FAIL_IF(read_kind, -1)
  return after(real(fd, pieces, count));
}

ssize write(int fd, const void* data, std::size_t size) {
  REAL(ssize(*)(int, const void*, std::size_t), write)
  FAIL_IF(write_kind, -1)
  return after(real(fd, data, size));
}

ssize pwrite(int fd, const void* data, std::size_t size, offset at) {
  REAL(ssize(*)(int, const void*, std::size_t, offset), pwrite)
  FAIL_IF(write_kind, -1)
  return after(real(fd, data, size, at));
}

ssize pwrite64(int fd, const void* data, std::size_t size, offset at) {
  REAL(ssize(*)(int, const void*, std::size_t, offset), pwrite64)
  FAIL_IF(write_kind, -1)
  return after(real(fd, data, size, at));
}

ssize writev(int fd, const void* pieces, int count) {
  REAL(ssize(*)(int, const void*, int), writev)
  FAIL_IF(write_kind, -1)
  return after(real(fd, pieces, count));
}

// ---- close ------------------------------------------------------------------

int close(int fd) {
  REAL(int (*)(int), close)
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const bool fail = failing(close_kind);
  const int result = after(real(fd));
  if (!fail || result != 0) return result;
  errno = plan.error;
  return -1;
}

// ---- the stat family ----------------------------------------------------------

#define STAT_BY_NAME(name)                   \
  int name(const char* path, void* status) { \
    REAL(int (*)(const char*, void*), name)  \
    FAIL_IF(fstat_kind, -1)                  \
    return after(real(path, status));        \
  }
STAT_BY_NAME(stat)
STAT_BY_NAME(stat64)
STAT_BY_NAME(lstat)
STAT_BY_NAME(lstat64)

#define STAT_BY_FD(name)            \
  int name(int fd, void* status) {  \
    REAL(int (*)(int, void*), name) \
    FAIL_IF(fstat_kind, -1)         \
    return after(real(fd, status)); \
  }
STAT_BY_FD(fstat)
STAT_BY_FD(fstat64)

#define STAT_AT(name)                                            \
  int name(int dir, const char* path, void* status, int flags) { \
    REAL(int (*)(int, const char*, void*, int), name)            \
    FAIL_IF(fstat_kind, -1)                                      \
    return after(real(dir, path, status, flags));                \
  }
STAT_AT(fstatat)
STAT_AT(fstatat64)

int statx(int dir, const char* path, int flags, unsigned mask, void* status) {
  REAL(int (*)(int, const char*, int, unsigned, void*), statx)
  FAIL_IF(fstat_kind, -1)
  return after(real(dir, path, flags, mask, status));
}

// The versioned entry points of older C libraries.
#define XSTAT_BY_NAME(name)                               \
  int name(int version, const char* path, void* status) { \
    REAL(int (*)(int, const char*, void*), name)          \
    FAIL_IF(fstat_kind, -1)                               \
    return after(real(version, path, status));            \
  }
XSTAT_BY_NAME(__xstat)
XSTAT_BY_NAME(__xstat64)
XSTAT_BY_NAME(__lxstat)
XSTAT_BY_NAME(__lxstat64)

#define XSTAT_BY_FD(name)                       \
  int name(int version, int fd, void* status) { \
    REAL(int (*)(int, int, void*), name)        \
    FAIL_IF(fstat_kind, -1)                     \
    return after(real(version, fd, status));    \
  }
XSTAT_BY_FD(__fxstat)
XSTAT_BY_FD(__fxstat64)

#define XSTAT_AT(name)                                                        \
  int name(int version, int dir, const char* path, void* status, int flags) { \
    REAL(int (*)(int, int, const char*, void*, int), name)                    \
    FAIL_IF(fstat_kind, -1)                                                   \
    return after(real(version, dir, path, status, flags));                    \
  }
XSTAT_AT(__fxstatat)
XSTAT_AT(__fxstatat64)

// ---- directories --------------------------------------------------------------

void* opendir(const char* path) {
  REAL(void* (*)(const char*), opendir)
  FAIL_IF(opendir_kind, nullptr)
  return after(real(path));
}

void* fdopendir(int fd) {
  REAL(void* (*)(int), fdopendir)
  FAIL_IF(opendir_kind, nullptr)
  return after(real(fd));
}

#define READDIR_LIKE(name)         \
  void* name(void* dir) {          \
    REAL(void* (*)(void*), name)   \
    FAIL_IF(readdir_kind, nullptr) \
    return after(real(dir));       \
  }
READDIR_LIKE(readdir)
READDIR_LIKE(readdir64)

#define READDIR_R_LIKE(name)                        \
  int name(void* dir, void* entry, void** result) { \
    REAL(int (*)(void*, void*, void**), name)       \
    if (real == nullptr || failing(readdir_kind)) { \
      *result = nullptr;                            \
      return real == nullptr ? ENOSYS : plan.error; \
    }                                               \
    return after(real(dir, entry, result));         \
  }
READDIR_R_LIKE(readdir_r)
READDIR_R_LIKE(readdir64_r)

// ---- names --------------------------------------------------------------------

int rename(const char* from, const char* to) {
  REAL(int (*)(const char*, const char*), rename)
  FAIL_IF(rename_kind, -1)
  return after(real(from, to));
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  REAL(int (*)(int, const char*, int, const char*), renameat)
  FAIL_IF(rename_kind, -1)
  return after(real(from_dir, from, to_dir, to));
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  REAL(int (*)(int, const char*, int, const char*, unsigned), renameat2)
  FAIL_IF(rename_kind, -1)
  return after(real(from_dir, from, to_dir, to, flags));
}

int unlink(const char* path) {
  REAL(int (*)(const char*), unlink)
  FAIL_IF(unlink_kind, -1)
  return after(real(path));
}

int unlinkat(int dir, const char* path, int flags) {
  REAL(int (*)(int, const char*, int), unlinkat)
  FAIL_IF(unlink_kind, -1)
  return after(real(dir, path, flags));
}

int remove(const char* path) {
  REAL(int (*)(const char*), remove)
  FAIL_IF(unlink_kind, -1)
  return after(real(path));
}

// ---- the file's end and its way to the disk -------------------------------------

// ---- owners and modes ------------------------------------------------------------

// With SCHEMAKR_TEST_FAIL_ERRNO=0 the chosen call does nothing and says it
// succeeded, as a file system that keeps modes of its own may.
int fchmod(int fd, mode mode_bits) {
  REAL(int (*)(int, mode), fchmod)
  if (real == nullptr || failing(fchmod_kind)) {
    if (real != nullptr && plan.error == 0) return 0;
    errno = real == nullptr ? ENOSYS : plan.error;
    return -1;
  }
  return after(real(fd, mode_bits));
}

int fchown(int fd, unsigned owner, unsigned group) {
  REAL(int (*)(int, unsigned, unsigned), fchown)
  FAIL_IF(fchown_kind, -1)
  return after(real(fd, owner, group));
}

int fsync(int fd) {
  REAL(int (*)(int), fsync)
  FAIL_IF(fsync_kind, -1)
  return after(real(fd));
}

int fdatasync(int fd) {
  REAL(int (*)(int), fdatasync)
  FAIL_IF(fsync_kind, -1)
  return after(real(fd));
}

#define TRUNCATE_BY_FD(name)         \
  int name(int fd, offset length) {  \
    REAL(int (*)(int, offset), name) \
    FAIL_IF(ftruncate_kind, -1)      \
    return after(real(fd, length));  \
  }
TRUNCATE_BY_FD(ftruncate)
TRUNCATE_BY_FD(ftruncate64)

#define TRUNCATE_BY_NAME(name)                \
  int name(const char* path, offset length) { \
    REAL(int (*)(const char*, offset), name)  \
    FAIL_IF(ftruncate_kind, -1)               \
    return after(real(path, length));         \
  }
TRUNCATE_BY_NAME(truncate)
TRUNCATE_BY_NAME(truncate64)

}  // extern "C"
