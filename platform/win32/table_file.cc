// Table files on Windows. The file system already finds CUSTOMER.DBF under
// the name CUSTOMER.dbf, so no directory is read for the lookup and the
// index keeps no listings. The path is in the program's code page; a path
// that is not valid there names no file.
#include "platform/table_file.h"

#include "platform/win32/io.h"
#include "platform/win32/names.h"

TableOpening open_table_file(const std::string& path, const std::string&, TableFileIndex&, unsigned char* data,
                             std::size_t wanted, std::size_t room) {
  std::wstring name;
  if (!win32_names::to_wide(path, name)) return {};
  const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A directory cannot be opened this way, which counts as "cannot open".
  if (file == INVALID_HANDLE_VALUE) return {};
  const int handle = win32_io::handle_to_int(file);
  return {handle, read_table_bytes(handle, data, wanted, room)};
}

TableRead read_table_bytes(int handle, unsigned char* data, std::size_t wanted, std::size_t room) {
  const HANDLE file = win32_io::int_to_handle(handle);
  // A device such as CON or a pipe would wait for input that never comes;
  // only a file on a disk holds a table.
  if (::GetFileType(file) != FILE_TYPE_DISK) return TableRead{0, true, false};
  const long got = win32_io::read_at_least(file, data, wanted, room);
  if (got < 0) return TableRead{0, true, false};
  return TableRead{static_cast<std::size_t>(got), false, false};
}

void close_table_file(int handle) {
  if (handle >= 0) ::CloseHandle(win32_io::int_to_handle(handle));
}
