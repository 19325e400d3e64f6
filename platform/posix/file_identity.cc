// Files told apart by device and inode, which the system gives for an open
// descriptor whatever name, link or case of a name it was reached by.
#include "platform/file_identity.h"

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/io.h"

namespace posix_io {

KnownTable known_table;

std::string identity_of(const struct stat& status) {
  std::string identity(sizeof status.st_dev + sizeof status.st_ino, '\0');
  std::memcpy(identity.data(), &status.st_dev, sizeof status.st_dev);
  std::memcpy(identity.data() + sizeof status.st_dev, &status.st_ino, sizeof status.st_ino);
  return identity;
}

}  // namespace posix_io

FileIdentity file_identity(int fd, const std::string&) {
  if (fd < 0) return {};
  if (fd == posix_io::known_table.fd) return posix_io::known_table.identity;
  struct stat status;
  if (::fstat(fd, &status) != 0) return {};
  return posix_io::identity_of(status);
}

namespace {

FileIdentity stream_identity(int fd) {
  // Only a file on a disk can be the module; a terminal, a pipe or the null
  // device is never one.
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return posix_io::identity_of(status);
}

}  // namespace

FileIdentity standard_output_identity() { return stream_identity(STDOUT_FILENO); }

FileIdentity standard_error_identity() { return stream_identity(STDERR_FILENO); }
