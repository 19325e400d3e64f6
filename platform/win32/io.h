// Small helpers shared by the Windows side of the host layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <windows.h>

namespace win32_io {

/// A handle kept in the int that the neutral headers keep for an open file
/// (a module's `fd`, a table's), named `handle` here. Windows keeps
/// kernel handles within 32 bits so that they can be passed between 32-bit
/// and 64-bit programs; INVALID_HANDLE_VALUE becomes -1.
inline int handle_to_int(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
inline HANDLE int_to_handle(int value) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(value)); }

/// Writes all of `text` to `handle`, going on after partial writes. False when
/// the system refused a write; GetLastError then tells why.
bool write_all(HANDLE handle, std::string_view text);

/// Set while the last character written to standard output or standard
/// error was not a line end, so that a line written by the control handler
/// can begin a line of its own.
extern volatile long screen_mid_line;

/// Writes `text` to standard output or standard error (`which`, a
/// STD_*_HANDLE), keeping screen_mid_line. False as write_all.
bool write_standard(DWORD which, std::string_view text);

/// Reads what one call gives, at most `size` bytes: 0 at the end of the data
/// (also when the writer of a pipe has gone), -1 on a read error.
long read_once(HANDLE handle, unsigned char* data, std::size_t size);

/// Reads until at least `wanted` bytes have come or the data ends, going on
/// after short reads, each read taking up to `room` bytes in all. -1 on a
/// read error (GetLastError set).
long read_at_least(HANDLE handle, unsigned char* data, std::size_t wanted, std::size_t room);

}  // namespace win32_io
