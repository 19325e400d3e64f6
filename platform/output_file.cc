#include "platform/output_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io_posix.h"

namespace {

// Large pieces keep the number of writes per table well below one.
constexpr std::size_t write_piece = 1024 * 1024;

void write_buffer(ModuleFile& file) {
  if (file.error == 0 && !posix_io::write_all(file.fd, file.buffer)) file.error = errno;
  file.buffer.clear();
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

bool create_module_file(const std::string& name, ModuleFile& file) {
  file = ModuleFile{};
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  file.fd = fd;
  file.buffer.reserve(write_piece + 512);
  return true;
}

void module_text_added(ModuleFile& file) {
  if (file.buffer.size() >= write_piece) write_buffer(file);
}

bool close_module_file(ModuleFile& file) {
  if (file.fd < 0) return file.error == 0;
  write_buffer(file);
  if (::close(file.fd) != 0 && file.error == 0) file.error = errno;
  file.fd = -1;
  return file.error == 0;
}

std::string describe_error(int error) { return std::strerror(error); }
