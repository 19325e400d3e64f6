// The generated module's file: the probe before it is created, creation, and
// buffered writing with the module's CR LF line ends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

/// True when an entry other than a directory stands under `name`, whether or
/// not it can be read, so that no existing file is emptied unasked.
bool output_name_exists(const std::string& name);

/// The open module file. The module's text is composed straight into
/// `buffer`, with CR LF line ends, and written in large pieces; `used` bytes
/// of it are text not yet written. `error` keeps the first failure (the
/// system's error code, 0 for none).
struct ModuleFile {
  int fd = -1;
  std::unique_ptr<char[]> buffer;
  std::size_t used = 0;
  std::size_t capacity = 0;
  int error = 0;
};

/// Creates `name`, or empties it when it exists, for reading and writing.
/// False when the system refuses; `file` is then left closed.
bool create_module_file(const std::string& name, ModuleFile& file);

/// Room for at least `size` more bytes behind the text not yet written; the
/// text gathered so far is written out first when the room would not fit in
/// the buffer of `module_write_piece` bytes. Text put there counts once `module_text_added` is called.
/// After a failed write nothing more is written; the failure is kept.
inline char* module_room(ModuleFile& file, std::size_t size);

/// The way of module_room when the buffer has no room left.
char* module_room_after_writing(ModuleFile& file, std::size_t size);

/// The text up to `end`, a position in the room, is added.
void module_text_added(ModuleFile& file, const char* end);

/// The text added and not yet written.
std::string_view module_pending_text(const ModuleFile& file);

/// Writes what is left and closes the file. False when any write or the close
/// failed.
bool close_module_file(ModuleFile& file);

inline char* module_room(ModuleFile& file, std::size_t size) {
  if (file.capacity - file.used >= size) return file.buffer.get() + file.used;
  return module_room_after_writing(file, size);
}

/// The system's description of one of its error codes (an errno value on
/// POSIX, a GetLastError value on Windows).
std::string describe_error(int error);
