// What the tests need to know of the host they run on, and the few file
// operations whose system calls differ between hosts.
#pragma once

#include <functional>
#include <string>

/// True on a POSIX host: '/' is the only separator, names that differ in case
/// are different files, and symbolic links and /dev/full are at hand. Tests
/// of those behaviours skip elsewhere.
extern const bool posix_host;

/// The current position of a file opened by the host layer (a descriptor on
/// POSIX, a handle on Windows); -1 when it cannot be told.
long long file_position(int fd);

/// True while the host layer's descriptor or handle `fd` is open.
bool descriptor_open(int fd);

/// Marks `name` as hidden from directory searches. On POSIX a leading dot in
/// the name already does that, and nothing more is done.
void hide_entry(const std::string& name);

/// Runs `body` where the permissions of files bind as they bind any user. A
/// process of root passes over them, so as root on a POSIX host `body` runs
/// in a child process that has given up that privilege, and what it returns
/// is handed back ("(the child failed)" when it could not run). Elsewhere it
/// runs as it is.
std::string where_permissions_bind(const std::function<std::string()>& body);
