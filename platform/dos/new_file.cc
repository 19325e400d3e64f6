// The module's new file on DOS, made in the named file's directory: 5Ah from
// DOS 3 on; on DOS 2 a made name that find first shows free, created with
// 3Ch. While it exists, its path and open handle are kept for a stop, which
// closes the handle (DOS must not delete an open file) and deletes it.
#include "platform/dos/new_file.h"

#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/dos/stops.h"
#include "platform/module_file.h"

namespace {

// What a stop needs while the new file exists: its path (the string of the
// ModuleFile, which stays as it is until the file is placed or discarded)
// and its open handle.
const char* pending_path = nullptr;
volatile bool pending = false;
volatile int module_handle = -1;

bool copy_to(char* to, std::size_t room, const std::string& text) {
  if (text.size() >= room) return false;
  for (std::size_t i = 0; i < text.size(); ++i) to[i] = text[i];
  to[text.size()] = '\0';
  return true;
}

// The directory part of `name` as DOS takes it for a new file there: ".\"
// for the current directory, also behind a bare drive.
std::string directory_of(const std::string& name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] != '\\' && name[end - 1] != '/' && name[end - 1] != ':') --end;
  std::string directory = name.substr(0, end);
  if (directory.empty() || directory.back() == ':') directory += ".\\";
  return directory;
}

// Makes a new file with a fresh name in `directory` (see directory_of). The
// handle, or -1 with `error` set.
int make_new_file(const std::string& directory, std::string& path, int& error) {
  if (dos::version_3_or_later()) {
    // 5Ah writes the name it makes behind the directory.
    char made[80 + 13] = {};
    if (!copy_to(made, 80, directory)) {
      error = dos::error_path_not_found;
      return -1;
    }
    const dos::Registers r = dos::call({.ax = 0x5A00, .cx = 0, .dx = dos::offset_of(made)});
    if (r.carry) {
      error = dos::call_error(static_cast<int>(r.ax));
      return -1;
    }
    path = made;
    return static_cast<int>(r.ax);
  }
  // DOS 2: SK and six hex digits from the clock, counted on until find
  // first (with hidden, system and directory entries) finds no such entry.
  // (Nothing reads the transfer area after this: a search sets its own.)
  unsigned char transfer_area[43];
  dos::call({.ax = 0x1A00, .dx = dos::offset_of(transfer_area)});
  const dos::Registers clock = dos::call({.ax = 0x2C00});
  std::uint32_t number = (clock.cx << 16 | clock.dx) & 0xFFFFFF;
  for (int attempt = 0; attempt < 100; ++attempt, number = (number + 1) & 0xFFFFFF) {
    static const char digits[] = "0123456789ABCDEF";
    path = directory + "SK";
    for (int shift = 20; shift >= 0; shift -= 4) path.push_back(digits[(number >> shift) & 0xF]);
    path += ".$$$";
    const dos::Registers found = dos::call({.ax = 0x4E00, .cx = 0x16, .dx = dos::offset_of(path.c_str())});
    if (!found.carry) continue;
    const int code = dos::call_error(static_cast<int>(found.ax));
    if (code != dos::error_file_not_found && code != dos::error_no_more_files) {
      error = code;
      return -1;
    }
    return dos::create_file(path.c_str(), error);
  }
  error = dos::error_access_denied;
  return -1;
}

}  // namespace

int dos::create_file(const char* path, int& error) {
  const dos::Registers r = dos::call({.ax = 0x3C00, .cx = 0, .dx = dos::offset_of(path)});
  if (r.carry) {
    error = dos::call_error(static_cast<int>(r.ax));
    return -1;
  }
  return static_cast<int>(r.ax);
}

int dos::make_module_new_file(const std::string& named, std::string& path, int& error) {
  const int handle = make_new_file(directory_of(named), path, error);
  if (handle < 0) return -1;
  pending_path = path.c_str();
  module_handle = handle;
  pending = true;
  return handle;
}

void dos::new_file_settled() noexcept { pending = false; }

void dos::new_file_closed(int handle) noexcept {
  if (handle == module_handle) module_handle = -1;
}

const char* dos::module_new_path(int handle) noexcept {
  return pending && handle >= 0 && handle == module_handle ? pending_path : nullptr;
}

void module_host::remove_new_file_at_stop() noexcept {
  pending = false;
  // DOS must not delete a file that is still open.
  if (module_handle >= 0) dos::close_handle(module_handle);
  module_handle = -1;
  dos::delete_file(pending_path);
}
