// The module file's buffer and its way to the name: the writer composes the
// text straight into the buffer, it goes to the new file in large pieces, and
// the closed file is put in place by the host.
#include "platform/output_file.h"
#include "platform/describe_error.h"

#include <algorithm>
#include <new>

#include "platform/module_file_io.h"

namespace {

void write_buffer(ModuleFile& file) {
  // After a failed write nothing more goes to the file; the first failure is
  // the one reported.
  if (file.error == 0) {
    file.error = write_module_bytes(file.handle, std::string_view(file.buffer.get(), file.used));
    if (file.error != 0) file.failed = ModuleStep::write;
  }
  file.used = 0;
}

// A buffer of `size` bytes in place of the empty one.
void take_buffer(ModuleFile& file, std::size_t size) {
  file.buffer.reset();  // the old room goes before the new one is taken
  file.buffer.reset(new char[size]);
  file.capacity = size;
}

}  // namespace

char* module_room_after_writing(ModuleFile& file, std::size_t size) {
  // The text gathered so far goes out in one piece when the next group
  // would not fit behind it.
  if (file.used > 0) write_buffer(file);
  if (file.capacity == 0 || file.capacity < size) {
    take_buffer(file, std::max(file.capacity == 0 ? module_first_piece : module_write_piece, size));
  } else if (file.capacity < module_write_piece) {
    // A module that outgrows the first piece is written in larger ones once
    // memory allows; when it does not, the smaller buffer serves on.
    if (char* larger = new (std::nothrow) char[module_write_piece]) {
      file.buffer.reset(larger);
      file.capacity = module_write_piece;
    }
  }
  return file.buffer.get() + file.used;
}

void module_text_added(ModuleFile& file, const char* end) {
  file.used = static_cast<std::size_t>(end - file.buffer.get());
}

std::string_view module_pending_text(const ModuleFile& file) { return std::string_view(file.buffer.get(), file.used); }

bool finish_module_writing(ModuleFile& file) {
  if (file.handle < 0) return file.error == 0;
  if (file.used > 0) write_buffer(file);
  file.buffer.reset();
  file.capacity = 0;
  const int closed = close_module_handle(file.handle);
  file.handle = -1;
  if (file.error == 0 && closed != 0) {
    file.error = closed;
    file.failed = ModuleStep::close;
  }
  return file.error == 0;
}

std::string module_failure_lines(const ModuleFile& file) {
  std::string lines =
      file.failed == ModuleStep::place ? "Unable to replace output file " : "Unable to write output file ";
  lines += file.name + ": " + describe_error(file.error) + "\n";
  if (file.cut) lines += file.name + " is incomplete\n";
  if (file.remove_error != 0)
    lines += "Unable to remove " + file.new_path + ": " + describe_error(file.remove_error) + "\n";
  return lines;
}

std::string module_creation_failure_line(const ModuleFile& file) {
  if (file.error == 0) return {};
  return "Unable to create output file " + file.name + ": " + describe_error(file.error) + "\n";
}

std::string module_in_place_notice(const std::string& name, std::string_view reason) {
  return "Writing " + name + " in place: " + std::string(reason);
}
