// The module file on DOS: created or emptied with 3Ch, written with 40h in
// pieces, closed with 3Eh, each step checked.
#include "platform/output_file.h"

#include "platform/dos/dos.h"
#include "platform/module_file_io.h"

bool output_name_exists(const std::string& name) {
  // What opens for reading exists; a directory does not open.
  int error;
  const int handle = dos::open_handle(name.c_str(), 0, error);
  if (handle >= 0) {
    dos::close_handle(handle);
    return true;
  }
  // A file another program holds open without sharing exists all the same.
  constexpr int sharing_violation = 32, lock_violation = 33;
  return error == sharing_violation || error == lock_violation;
}

bool create_module_file(const std::string& name, ModuleFile& file, std::string&) {
  file = ModuleFile{};
  file.name = name;
  const dos::Registers r = dos::call({.ax = 0x3C00, .cx = 0, .dx = dos::offset_of(name.c_str())});
  if (r.carry) return false;
  file.fd = static_cast<int>(r.ax);
  return true;
}

// The data segment holds everything: small pieces leave room for the tables.
const std::size_t module_write_piece = 4096;
const std::size_t module_first_piece = 4096;

int write_module_bytes(int fd, std::string_view text) {
  // Never a write of 0 bytes: that would cut the file short.
  while (!text.empty()) {
    int error = 0;
    const std::size_t size = text.size() > 0xFE00 ? 0xFE00 : text.size();
    const long written = dos::write_handle(fd, text.data(), size, error);
    if (written < 0) return error;
    if (written == 0) return dos::error_disk_full;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int close_module_handle(int fd) { return dos::close_handle(fd); }

// Until this host makes a new file of its own for the module, the module is
// written in place and there is nothing to put in place or to remove.
int place_module_file(ModuleFile&) { return 0; }

void discard_module_file(ModuleFile& file) {
  if (file.fd >= 0) close_module_handle(file.fd);
  file.fd = -1;
}

bool abandon_module_file(std::string_view) noexcept { return false; }

std::string describe_error(int error) {
  switch (error) {
    case 1: return "Invalid function";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "Access denied";
    case 6: return "Invalid handle";
    case 8: return "Insufficient memory";
    case 15: return "Invalid drive";
    case 19: return "Write protect error";
    case 21: return "Drive not ready";
    case 29: return "Write fault";
    case 30: return "Read fault";
    case 31: return "General failure";
    case 32: return "Sharing violation";
    case 33: return "Lock violation";
    case dos::error_disk_full: return "Disk full";
    default: return "DOS error " + std::to_string(error);
  }
}
