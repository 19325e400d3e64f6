// Small helpers shared by the POSIX side of the host layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <csignal>

#include <sys/stat.h>

namespace posix_io {

/// Writes all of `text` to `fd`, going on after interrupted and partial
/// writes. False when the system refused a write; errno then tells why.
bool write_all(int fd, std::string_view text);

/// Reads until at least `wanted` bytes have come or the data ends, going on
/// after interrupted and short reads, each read taking up to `room` bytes in
/// all. -1 on a read error (errno set).
long read_at_least(int fd, unsigned char* data, std::size_t wanted, std::size_t room);

/// Appends the name of every entry of `directory` (the current directory
/// when empty) but "." and "..", each ended by a zero byte, in the order the
/// system gives them. False when the directory cannot be opened (errno then
/// tells why). When it fails part-way, `error` (if given) gets the system's
/// code and `names` keeps the names read before.
bool read_directory_names(const std::string& directory, std::string& names, int* error = nullptr);

/// Set while the last character written to standard output or standard
/// error was not a line end, so that a line written from a signal handler
/// can begin a line of its own.
extern volatile sig_atomic_t screen_mid_line;

/// The identity of the file that `status` describes: its device and inode.
std::string identity_of(const struct stat& status);

/// The table file opened last and its identity, kept from its open to its
/// close so that the reader's question for it costs no second system call;
/// -1 when no table is open.
struct KnownTable {
  int fd = -1;
  std::string identity;
};
extern KnownTable known_table;

}  // namespace posix_io
