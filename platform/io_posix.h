// Small helpers shared by the POSIX side of the host layer.
#pragma once

#include <cstddef>
#include <string_view>

namespace posix_io {

/// Writes all of `text` to `fd`, going on after interrupted and partial
/// writes. False when the system refused a write; errno then tells why.
bool write_all(int fd, std::string_view text);

/// Reads up to `size` bytes, going on after interrupted and short reads until
/// `size` bytes have come or the data ends. -1 on a read error (errno set).
long read_up_to(int fd, unsigned char* data, std::size_t size);

}  // namespace posix_io
