#include "platform/output_file.h"

#include <algorithm>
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
  if (file.error == 0 && !posix_io::write_all(file.fd, std::string_view(file.buffer.get(), file.used)))
    file.error = errno;
  file.used = 0;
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
  return true;
}

char* module_room_after_writing(ModuleFile& file, std::size_t size) {
  // The text gathered so far goes out in one piece when the next group
  // would not fit behind it.
  if (file.used > 0) write_buffer(file);
  if (file.capacity < size) {
    file.buffer.reset(new char[std::max(write_piece, size)]);
    file.capacity = std::max(write_piece, size);
  }
  return file.buffer.get() + file.used;
}

void module_text_added(ModuleFile& file, const char* end) {
  file.used = static_cast<std::size_t>(end - file.buffer.get());
}

std::string_view module_pending_text(const ModuleFile& file) {
  return std::string_view(file.buffer.get(), file.used);
}

bool close_module_file(ModuleFile& file) {
  if (file.fd < 0) return file.error == 0;
  if (file.used > 0) write_buffer(file);
  if (::close(file.fd) != 0 && file.error == 0) file.error = errno;
  file.fd = -1;
  return file.error == 0;
}

std::string describe_error(int error) { return std::strerror(error); }
