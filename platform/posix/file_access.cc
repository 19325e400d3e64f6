#include "platform/posix/file_access.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr const char* access_list = "system.posix_acl_access";

bool is_member_of(gid_t group) {
  if (group == ::getegid()) return true;
  // The list is asked for its length first: room for the system's most
  // (NGROUPS_MAX, 65,536) would take 256 KiB of a stack that a limit on
  // the address space may not let grow.
  const int most = ::getgroups(0, nullptr);
  if (most <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(most));
  const int count = ::getgroups(most, groups.data());
  for (int i = 0; i < count; ++i)
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  return false;
}

// The bytes of the attribute `name` of `fd`; empty when it has none.
std::string attribute_of(int fd, const char* name) {
  std::string value(256, '\0');
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name, value.data(), value.size());
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      return value;
    }
    if (errno != ERANGE) return {};
    const ssize_t wanted = ::fgetxattr(fd, name, nullptr, 0);
    if (wanted < 0) return {};
    value.resize(static_cast<std::size_t>(wanted) + 1);
  }
}

// Gives `to` the extended attributes of `from`, best effort, but its access
// list, whose failure is told: 0 or the system's code. The security label is
// the system's to choose, not the file's to keep.
int copy_attributes(int from, int to) {
  std::string names(1024, '\0');
  ssize_t size;
  while ((size = ::flistxattr(from, names.data(), names.size())) < 0 && errno == ERANGE) names.resize(names.size() * 4);
  if (size < 0) return errno == ENOTSUP ? 0 : errno;
  int error = 0;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names.c_str() + at;
    at += std::strlen(name) + 1;
    if (std::strcmp(name, "security.selinux") == 0) continue;
    const std::string value = attribute_of(from, name);
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0 && std::strcmp(name, access_list) == 0 && error == 0)
      error = errno;
  }
  return error;
}

}  // namespace

namespace posix_access {

std::string why_not_replaced(int directory, const std::string& name, const struct stat& status) {
  const uid_t user = ::geteuid();
  struct stat holder;
  if (user != 0 && ::fstat(directory, &holder) == 0 && (holder.st_mode & S_ISVTX) != 0 && status.st_uid != user &&
      holder.st_uid != user)
    return "it is another user's file in a sticky directory";
  struct statx mount;
  if (::statx(directory, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &mount) == 0 &&
      (mount.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (mount.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
    return "it is a mount point of its own";
  if (user != 0 && (status.st_uid != user || !is_member_of(status.st_gid)))
    return "a new file could not take its owner and group";
  return {};
}

module_host::AttributesGiven give_access(int from, int to, const struct stat& old) {
  module_host::AttributesGiven given;
  // The owner first: a change of owner clears the set-user and set-group
  // bits that the mode then gives.
  given.access_differs = true;
  if (::fchown(to, old.st_uid, old.st_gid) != 0 || ::fchmod(to, old.st_mode & 07777) != 0) {
    given.error = errno;
  } else if (const int error = copy_attributes(from, to); error != 0) {
    given.error = error;
  } else {
    struct stat now;
    if (::fstat(to, &now) != 0) {
      given.error = errno;
      given.access_differs = false;
    } else if (now.st_uid != old.st_uid || now.st_gid != old.st_gid || (now.st_mode & 07777) != (old.st_mode & 07777) ||
               attribute_of(to, access_list) != attribute_of(from, access_list)) {
      given.error = EPERM;
    } else {
      given.access_differs = false;
    }
  }
  return given;
}

}  // namespace posix_access
