#include "platform/output_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/io.h"
#include "platform/module_file_io.h"

bool output_name_exists(const std::string& name) {
  struct stat entry;
  if (::lstat(name.c_str(), &entry) != 0) return false;
  // A link counts by what it leads to; one that leads nowhere still exists,
  // since creating through it would make a file the user did not name.
  struct stat target;
  if (S_ISLNK(entry.st_mode) && ::stat(name.c_str(), &target) == 0) return !S_ISDIR(target.st_mode);
  return !S_ISDIR(entry.st_mode);
}

bool create_module_file(const std::string& name, ModuleFile& file) {
  file = ModuleFile{};
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  file.fd = fd;
  return true;
}

const std::size_t module_write_piece = 1024 * 1024;

int write_module_bytes(int fd, std::string_view text) { return posix_io::write_all(fd, text) ? 0 : errno; }

int close_module_handle(int fd) { return ::close(fd) == 0 ? 0 : errno; }

std::string describe_error(int error) { return std::strerror(error); }
