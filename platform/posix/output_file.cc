// The module file on POSIX hosts. The module is written to a new file made
// exclusively in the directory of the file it replaces, under a name no other
// file has, and renamed over the name once it is whole and closed, so that
// the name holds the old module or the new one and never a part. A link as
// the name keeps the link: its target is replaced. Names that are no file on
// a disk (a terminal, a pipe, /dev/stdout) are written in place.
#include "platform/output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/module_file_io.h"
#include "platform/posix/io.h"

namespace {

// The new file and the module's name while the module is written, in static
// storage, so that a signal handler can remove the file and say so without
// taking memory. `pending` is set once both are complete and cleared before
// the new file leaves its name.
char pending_path[PATH_MAX + 32];
char pending_name[PATH_MAX + 1];
volatile sig_atomic_t pending = 0;
// The file the module replaces, when there is one: a standard error that
// leads to it is told nothing, since the line would change the file it
// says is unchanged.
struct stat pending_replaced;
bool pending_replaces = false;

bool is_replaced_file(int fd) {
  struct stat status;
  return pending_replaces && ::fstat(fd, &status) == 0 && status.st_dev == pending_replaced.st_dev &&
         status.st_ino == pending_replaced.st_ino;
}

bool copy_to(char* to, std::size_t room, const std::string& text) {
  if (text.size() >= room) return false;
  std::memcpy(to, text.c_str(), text.size() + 1);
  return true;
}

// The directory part of `path`, with its last slash ("" for none).
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Names the system makes up rather than stores: writing there in place is
// the only way to reach what they lead to.
bool made_up_name(const std::string& path) {
  return path.starts_with("/dev/") || path.starts_with("/proc/");
}

// Makes a new file in `directory` (a prefix ending in '/', or "") with a
// fresh name, readable and writable by all less the umask. -1 with errno set
// when the directory refuses it.
int make_new_file(const std::string& directory, std::string& path) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long seed = static_cast<unsigned long>(::getpid()) * 2654435761UL ^
                       static_cast<unsigned long>(std::time(nullptr)) ^
                       reinterpret_cast<unsigned long>(&path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = directory + ".schemakr-";
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005UL + 1442695040888963407UL;
      path.push_back(letters[(seed >> 33) % (sizeof letters - 1)]);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Opens the named file itself, for a module written in place. A pipe is
// opened without waiting: with no reader it is refused.
int open_in_place(const std::string& name, bool make_it) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (make_it ? O_CREAT | O_TRUNC : 0),
                        0666);
  if (fd < 0) return -1;
  // Writes wait for a slow reader as they would on any file.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool written_in_place(const std::string& name, ModuleFile& file) {
  file.fd = open_in_place(name, true);
  return file.fd >= 0;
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

bool create_module_file(const std::string& name, ModuleFile& file, std::string& notice) {
  file = ModuleFile{};
  file.name = name;
  if (name.empty() || name.back() == '/') {
    errno = name.empty() ? ENOENT : EISDIR;
    return false;
  }
  struct stat status;
  if (::stat(name.c_str(), &status) != 0) {
    // A link that leads nowhere makes its target, as writing through it
    // always has; the name is taken to stand for a file the user meant.
    // Any other failure to tell what stands there refuses the name: nothing
    // is emptied that could not be looked at.
    if (errno != ENOENT) return false;
    struct stat link;
    if (::lstat(name.c_str(), &link) == 0) return written_in_place(name, file);
    file.target = name;
  } else {
    if (S_ISDIR(status.st_mode)) {
      errno = EISDIR;
      return false;
    }
    // Only what can be written now is replaced: a file the user may not
    // write is refused, although its directory might let a rename through.
    const int probe = open_in_place(name, false);
    if (probe < 0) return false;
    if (!S_ISREG(status.st_mode) || made_up_name(name)) {
      // A device, a pipe, or a name the system makes up: a file reached so
      // is emptied first, as any module written in place is.
      if (S_ISREG(status.st_mode) && ::ftruncate(probe, 0) != 0) {
        ::close(probe);
        return false;
      }
      file.fd = probe;
      return true;
    }
    ::close(probe);
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) == nullptr || made_up_name(resolved))
      return written_in_place(name, file);
    file.target = resolved;
    file.replaced = posix_io::identity_of(status);
  }

  // No signal comes between the new file's creation and the record of it,
  // so that a signal handler never leaves it behind.
  sigset_t all, previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  std::string new_path;
  const int fd = make_new_file(directory_of(file.target), new_path);
  const int refused = errno;
  if (fd >= 0) {
    file.fd = fd;
    file.new_path = std::move(new_path);
    pending_replaces = !file.replaced.empty();
    if (pending_replaces) pending_replaced = status;
    if (copy_to(pending_path, sizeof pending_path, file.new_path) && copy_to(pending_name, sizeof pending_name, name))
      pending = 1;
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd < 0) {
    // A directory that lets its files be written but takes no new one: the
    // module goes to the named file itself, as it must.
    if (refused != EACCES && refused != EPERM) return false;
    if (!written_in_place(name, file)) return false;
    notice = "Writing " + name + " in place: its directory takes no new file (" + std::strerror(refused) + ")";
    return true;
  }
  if (!file.replaced.empty()) {
    // The module keeps the old file's permissions and, where it may, owner.
    ::fchmod(fd, status.st_mode & 07777);
    if (::fchown(fd, status.st_uid, status.st_gid) != 0) ::fchmod(fd, status.st_mode & 0777);
  }
  return true;
}

int place_module_file(ModuleFile& file) {
  if (file.new_path.empty()) return 0;
  // No signal comes between the rename and the record that the new file is
  // gone, so a handler never removes a file under a name it no longer has.
  sigset_t all, previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  const int error = ::rename(file.new_path.c_str(), file.target.c_str()) == 0 ? 0 : errno;
  if (error == 0) {
    pending = 0;
    file.new_path.clear();
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

void discard_module_file(ModuleFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (file.new_path.empty()) return;
  pending = 0;
  // A new file that cannot be removed stays named, so that it can be told.
  if (::unlink(file.new_path.c_str()) != 0 && errno != ENOENT)
    file.remove_error = errno;
  else
    file.new_path.clear();
}

bool abandon_module_file(std::string_view reason) noexcept {
  if (!pending) return false;
  pending = 0;
  ::unlink(pending_path);
  if (is_replaced_file(STDERR_FILENO)) return true;
  posix_io::write_all(STDERR_FILENO, reason);
  posix_io::write_all(STDERR_FILENO, ": ");
  posix_io::write_all(STDERR_FILENO, pending_name);
  posix_io::write_all(STDERR_FILENO, " is unchanged\n");
  return true;
}

const std::size_t module_write_piece = 1024 * 1024;
const std::size_t module_first_piece = 64 * 1024;

int write_module_bytes(int fd, std::string_view text) { return posix_io::write_all(fd, text) ? 0 : errno; }

int close_module_handle(int fd) { return ::close(fd) == 0 ? 0 : errno; }

std::string describe_error(int error) { return std::strerror(error); }
