// The module file's buffer: the writer composes the text straight into it,
// and it goes to the file in large pieces.
#include "platform/output_file.h"

#include <algorithm>

#include "platform/module_file_io.h"

namespace {

void write_buffer(ModuleFile& file) {
  // After a failed write nothing more goes to the file; the first failure is
  // the one reported.
  if (file.error == 0) file.error = write_module_bytes(file.fd, std::string_view(file.buffer.get(), file.used));
  file.used = 0;
}

}  // namespace

char* module_room_after_writing(ModuleFile& file, std::size_t size) {
  // The text gathered so far goes out in one piece when the next group
  // would not fit behind it.
  if (file.used > 0) write_buffer(file);
  if (file.capacity < size) {
    file.buffer.reset();  // the old room goes before the new one is taken
    file.buffer.reset(new char[std::max(module_write_piece, size)]);
    file.capacity = std::max(module_write_piece, size);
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
  const int closed = close_module_handle(file.fd);
  if (file.error == 0) file.error = closed;
  file.fd = -1;
  return file.error == 0;
}
