// The module file's primitives on POSIX hosts (Linux). The named file's
// directory is held open for the run, and the new file is made, renamed and
// removed relative to it, so that the new file's path has no length of its
// own and the steps reach it even when the directory is renamed meanwhile.
// Links are followed one at a time, each relative to the directory that
// holds it: a link keeps being the link, and its target is replaced. A link
// of procfs (/dev/stdout, /dev/fd/N, /proc/PID/fd/N) names an open
// descriptor of this process, not a file's place, and is written in place.
#include "platform/module_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "platform/module_file_io.h"
#include "platform/posix/file_access.h"
#include "platform/posix/io.h"

namespace {

constexpr long procfs_magic = 0x9fa0;
constexpr int most_links = 40;  // as the kernel allows in one path

// The entry the module goes to: its directory, held open, and its name there.
struct Place {
  int directory = -1;
  std::string name;
  std::string shown_directory;  // the directory as the user can name it, with its last slash ("" for the current one)
};
Place place;

// What a stop handler needs, in static storage: the new file's directory and
// name, and the file that standard error must not be written into.
int stop_directory = -1;
char stop_new_name[32];
bool stop_module_known = false;
dev_t stop_module_device = 0;
ino_t stop_module_inode = 0;

// The file under the name when the module was begun.
struct stat old_status;

// The descriptor that looked at a name that is no file on a disk.
int probe_for_other = -1;

bool on_procfs(int directory) {
  struct statfs system;
  return ::fstatfs(directory, &system) == 0 && system.f_type == procfs_magic;
}

// Splits `path` into its directory (opened relative to `from`) and its last
// name; the directory as shown is `shown` with the path's directory added.
// 0 or the system's code.
int open_place(int from, const std::string& path, const std::string& shown, Place& to) {
  const std::size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  to.name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (to.name.empty()) to.name = ".";
  const int opened =
      ::openat(path.starts_with('/') ? AT_FDCWD : from, directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return errno;
  to.directory = opened;
  const std::string_view base = path.starts_with('/') ? std::string_view() : std::string_view(shown);
  const std::string_view added =
      slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash + 1);
  to.shown_directory.reserve(base.size() + added.size());
  to.shown_directory.assign(base).append(added);
  return 0;
}

void let_go(Place& where) {
  if (where.directory >= 0) ::close(where.directory);
  where.directory = -1;
}

// The named file opened for writing, without waiting for a pipe's reader
// (with none it is refused) and, once open, with writes that wait for a
// slow reader as they would on any file.
int open_named(int extra_flags) {
  const int fd =
      ::openat(place.directory, place.name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extra_flags, 0666);
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool output_name_exists(const std::string& name) {
  struct stat entry;
  if (::lstat(name.c_str(), &entry) != 0) return false;
  // A link counts by what it leads to; one that leads nowhere still exists,
  // since creating through it would make a file the user did not name.
  struct stat target;
  if (S_ISLNK(entry.st_mode) && ::stat(name.c_str(), &target) == 0) return !S_ISDIR(target.st_mode);
  return !S_ISDIR(entry.st_mode);
}

namespace module_host {

NameLook look_at_name(const std::string& name, ModuleFile& file) {
  let_go(place);
  if (probe_for_other >= 0) ::close(probe_for_other);
  probe_for_other = -1;
  stop_module_known = false;
  NameLook look;
  look.kind = NameKind::file;
  const auto refused = [&](int error) {
    let_go(place);
    look.kind = NameKind::refused;
    look.error = error;
    return look;
  };
  if (name.empty()) return refused(0);  // no name: nothing for the system to refuse
  if (name.back() == '/') return refused(EISDIR);
  if (const int error = open_place(AT_FDCWD, name, "", place); error != 0) return refused(error);
  struct stat status;
  for (int links = 0;; ++links) {
    if (::fstatat(place.directory, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // Nothing there: the module makes the name (a link that leads nowhere
      // makes its target, as a write through the link would). Any other
      // failure to tell what stands there refuses the name.
      if (errno != ENOENT) return refused(errno);
      look.kind = NameKind::none;
      break;
    }
    if (!S_ISLNK(status.st_mode)) break;
    if (on_procfs(place.directory)) {
      // A descriptor of this process: what it leads to is reached in place.
      look.kind = NameKind::other;
      break;
    }
    if (links == most_links) return refused(ELOOP);
    char text[PATH_MAX];
    const ssize_t size = ::readlinkat(place.directory, place.name.c_str(), text, sizeof text);
    if (size < 0) return refused(errno);
    if (size == 0 || static_cast<std::size_t>(size) == sizeof text) return refused(size == 0 ? ENOENT : ENAMETOOLONG);
    Place next;
    if (const int error =
            open_place(place.directory, std::string(text, static_cast<std::size_t>(size)), place.shown_directory, next);
        error != 0)
      return refused(error);
    let_go(place);
    place = std::move(next);
  }
  if (look.kind == NameKind::none) {
    file.target = place.name;
    return look;
  }
  if (look.kind != NameKind::other) {
    if (S_ISDIR(status.st_mode)) return refused(EISDIR);
    // Only what can be written now is replaced: a file the user may not
    // write is refused, although its directory might let a rename through.
    const int probe = open_named(0);
    if (probe < 0) return refused(errno);
    const bool described = ::fstat(probe, &status) == 0;
    const int error = errno;
    if (!described || S_ISREG(status.st_mode)) ::close(probe);
    if (!described) return refused(error);
    if (S_ISREG(status.st_mode)) {
      look.kind = NameKind::file;
      file.replaced = posix_io::identity_of(status);
      old_status = status;
      stop_module_known = true;
      stop_module_device = status.st_dev;
      stop_module_inode = status.st_ino;
      look.in_place_reason = posix_access::why_not_replaced(place.directory, place.name, status);
    } else {
      // A device or a pipe is written through the descriptor that looked
      // at it: a pipe's reader sees one writer come, and go at the end.
      look.kind = NameKind::other;
      probe_for_other = probe;
    }
  }
  file.target = place.name;
  return look;
}

int make_new_file(ModuleFile& file) {
  const unsigned long seed = static_cast<unsigned long>(::getpid()) * 2654435761UL ^
                             static_cast<unsigned long>(std::time(nullptr)) ^ reinterpret_cast<unsigned long>(&file);
  // Readable by its owner alone while it replaces a file, until it is whole
  // and takes that file's access; a new name gets what the umask or the
  // directory's default access list gives.
  const mode_t mode = file.existed ? 0600 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = fresh_module_name(seed, attempt);
    const int fd = ::openat(place.directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    file.handle = fd;
    file.new_name = name;
    file.new_path = place.shown_directory + name;
    file.directory = place.directory;
    stop_directory = place.directory;
    std::memcpy(stop_new_name, name.c_str(), name.size() + 1);
    return 0;
  }
  return EEXIST;
}

bool new_file_refused(const ModuleFile&, int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

int open_in_place(ModuleFile& file, bool file_on_disk) {
  const int fd =
      probe_for_other >= 0 && !file_on_disk ? probe_for_other : open_named(file_on_disk ? O_CREAT | O_TRUNC : 0);
  probe_for_other = -1;
  if (fd < 0) return errno;
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    // A file reached through a descriptor is emptied first, as any module
    // written in place is.
    if (!file_on_disk && ::ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    file.cut = true;
    stop_module_known = true;
    stop_module_device = status.st_dev;
    stop_module_inode = status.st_ino;
  }
  file.handle = fd;
  return 0;
}

AttributesGiven give_old_attributes(ModuleFile& file) {
  AttributesGiven given;
  const int to = ::openat(place.directory, file.new_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  int from = to < 0 ? -1 : ::openat(place.directory, place.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (to >= 0 && from < 0 && errno != EMFILE && errno != ENFILE) from = open_named(0);
  struct stat old = old_status;
  if (to < 0 || from < 0 || ::fstat(from, &old) != 0) given.error = errno;
  else given = posix_access::give_access(from, to, old);
  if (to >= 0) ::close(to);
  if (from >= 0) ::close(from);
  return given;
}

int copy_into_named_file(ModuleFile& file) {
  const int from = ::openat(place.directory, file.new_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (from < 0) return errno;
  const int to = open_named(O_TRUNC);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    return error;
  }
  file.cut = true;
  int error = 0;
  char piece[65536];
  for (;;) {
    const ssize_t got = ::read(from, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    if (!posix_io::write_all(to, std::string_view(piece, static_cast<std::size_t>(got)))) {
      error = errno;
      break;
    }
  }
  ::close(from);
  if (::close(to) != 0 && error == 0) error = errno;
  return error;
}

int put_in_place(ModuleFile& file) {
  return ::renameat(place.directory, file.new_name.c_str(), place.directory, place.name.c_str()) == 0 ? 0 : errno;
}

int remove_new_file(ModuleFile& file) {
  // Gone already (its directory removed with it) is as good as removed.
  return ::unlinkat(place.directory, file.new_name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
}

void let_go_of_name(ModuleFile& file) {
  if (probe_for_other >= 0) ::close(probe_for_other);
  probe_for_other = -1;
  let_go(place);
  file.directory = -1;
}

void remove_new_file_at_stop() noexcept { ::unlinkat(stop_directory, stop_new_name, 0); }

bool standard_error_is_module() noexcept {
  struct stat status;
  return stop_module_known && ::fstat(STDERR_FILENO, &status) == 0 && status.st_dev == stop_module_device &&
         status.st_ino == stop_module_inode;
}

}  // namespace module_host

const std::size_t module_write_piece = 1024 * 1024;
const std::size_t module_first_piece = 64 * 1024;

int write_module_bytes(int fd, std::string_view text) { return posix_io::write_all(fd, text) ? 0 : errno; }

int close_module_handle(int fd) { return ::close(fd) == 0 ? 0 : errno; }
