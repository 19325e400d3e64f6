// The module file's primitives on Windows. The file is written in binary:
// the writer composes the CR LF line ends itself, and no end-of-file byte is
// added. Its name is in the program's code page, the module's text too, so
// that the name the module writes is the name of the file made.
//
// The new file is made with a fresh name in the directory of the file it
// replaces, and put in place with ReplaceFileW over a name that exists
// (which keeps the old file's attributes), MoveFileExW to a new name. Names
// that are no file on a disk (CON, NUL, PRN, a pipe) are written in place.
//
// Every step on the new file, each write and the close among them, holds
// the stops off (stops.cc), so that a control event never meets the file
// half-way through a step.
#include "platform/module_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/module_file_io.h"
#include "platform/win32/io.h"
#include "platform/win32/names.h"
#include "platform/win32/paths.h"
#include "platform/win32/replace_calls.h"

namespace {

using win32_paths::longest_path;

// Errors that say that nothing stands under a name.
bool nothing_there(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_PATHNAME || error == ERROR_INVALID_DRIVE;
}

// Errors that say that the name can never stand for a file.
bool invalid_name(DWORD error) {
  return error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME || error == ERROR_INVALID_DRIVE;
}

// Errors that say only that the directory takes no new file.
bool directory_refuses(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_NOT_SUPPORTED;
}

struct Locked {
  Locked() { module_host::hold_stops(); }
  ~Locked() { module_host::release_stops(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// The new file while the module is written, in static storage, so that the
// control handler and the out-of-memory end can remove it without taking
// memory. Kept under the lock.
wchar_t pending_path[longest_path + 32];
HANDLE pending_handle = INVALID_HANDLE_VALUE;  // open until the close
bool pending = false;
// The file the module replaces, when there is one: a standard error that
// leads to it is told nothing, since the line would change the file it
// says is unchanged.
DWORD pending_replaced[3];
bool pending_replaces = false;

bool is_replaced_file(HANDLE handle) noexcept {
  BY_HANDLE_FILE_INFORMATION information;
  return pending_replaces && ::GetFileType(handle) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(handle, &information) &&
         information.dwVolumeSerialNumber == pending_replaced[0] && information.nFileIndexHigh == pending_replaced[1] &&
         information.nFileIndexLow == pending_replaced[2];
}

// Makes a new file in `directory` with a fresh name, reached by the long
// form of its path where the plain one would pass MAX_PATH. INVALID_HANDLE_VALUE with the error
// set when the directory refuses it. Called with the lock held.
HANDLE make_file_in(const std::wstring& directory, std::wstring& path) {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  const unsigned long seed = static_cast<unsigned long>(now.QuadPart) ^ ::GetCurrentProcessId() * 2654435761UL;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = fresh_module_name(seed, attempt);
    path = win32_paths::long_form(directory + std::wstring(name.begin(), name.end()));
    // Shared for reading, so that the file can be looked at while it is
    // written, and for deleting, so that it can be removed while open.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Removes the pending new file: 0, or the system's error code. Called with
// the lock held; takes no memory.
DWORD remove_pending() noexcept {
  if (!pending) return 0;
  pending = false;
  if (pending_handle != INVALID_HANDLE_VALUE) ::CloseHandle(pending_handle);
  pending_handle = INVALID_HANDLE_VALUE;
  return ::DeleteFileW(pending_path) || ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : ::GetLastError();
}

// The descriptor that looked at a name that is no file on a disk.
HANDLE probe_for_other = INVALID_HANDLE_VALUE;
// Set when ReplaceFileW took the old file away and the new one could not
// take its name: the new file is then kept.
bool only_module_left = false;
std::wstring wide_name;  // the output name, for the steps in place

}  // namespace

win32_replace::Calls win32_replace::calls = {
    [](const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup, DWORD flags, void* exclude,
       void* reserved) { return ::ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved); },
    [](const wchar_t* existing, const wchar_t* new_name, DWORD flags) {
      return ::MoveFileExW(existing, new_name, flags);
    }};

bool output_name_exists(const std::string& name) {
  // A name that is not valid in the code page names no file.
  std::wstring wide;
  if (!win32_names::to_wide(name, wide)) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // An entry the system will not describe (in use, no access) still exists:
  // no file is emptied unasked.
  if (attributes == INVALID_FILE_ATTRIBUTES) return !nothing_there(::GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

namespace module_host {

NameLook look_at_name(const std::string& name, ModuleFile& file) {
  if (probe_for_other != INVALID_HANDLE_VALUE) ::CloseHandle(probe_for_other);
  probe_for_other = INVALID_HANDLE_VALUE;
  pending_replaces = false;
  NameLook look;
  const auto refused = [&](DWORD error) {
    look.kind = NameKind::refused;
    look.error = static_cast<int>(error);
    return look;
  };
  only_module_left = false;
  if (name.empty()) return refused(0);  // no name: nothing for the system to refuse
  if (!win32_names::to_wide(name, wide_name)) return refused(ERROR_NO_UNICODE_TRANSLATION);
  // Refused at once, before any question: a name no file can have.
  if (win32_paths::has_forbidden_character(wide_name)) return refused(ERROR_INVALID_NAME);
  // An existing name must be one that can be written now: opened for
  // writing, without emptying it. A read-only file is refused, although
  // ReplaceFileW might replace it: its owner has marked it not to be written.
  const HANDLE probe =
      ::CreateFileW(wide_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool exists = probe != INVALID_HANDLE_VALUE;
  if (!exists && (!nothing_there(::GetLastError()) || invalid_name(::GetLastError()))) return refused(::GetLastError());
  look.kind = exists ? NameKind::file : NameKind::none;
  if (exists) {
    if (::GetFileType(probe) != FILE_TYPE_DISK) {
      // A device or a pipe: the module goes there through the handle that
      // looked at it.
      probe_for_other = probe;
      look.kind = NameKind::other;
      return look;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool described = ::GetFileInformationByHandle(probe, &information) != 0;
    const DWORD error = ::GetLastError();
    ::CloseHandle(probe);
    if (!described) return refused(error);
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return refused(ERROR_ACCESS_DENIED);
    const DWORD parts[] = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    file.replaced.assign(reinterpret_cast<const char*>(parts), sizeof parts);
    std::memcpy(pending_replaced, parts, sizeof parts);
    pending_replaces = true;
  }
  std::wstring target;
  if (exists) {
    // The file the name leads to, a link's target resolved: the link stays,
    // and its target is replaced.
    const HANDLE opened = ::CreateFileW(wide_name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
      target.assign(longest_path, L'\0');
      const DWORD length = ::GetFinalPathNameByHandleW(opened, target.data(), static_cast<DWORD>(target.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      target.resize(length > 0 && length < longest_path ? length : 0);
      ::CloseHandle(opened);
    }
  }
  if (target.empty() && !win32_paths::full_path(wide_name, target)) return refused(::GetLastError());
  file.target = win32_paths::host_form(target);
  return look;
}

int make_new_file(ModuleFile& file) {
  const std::wstring target = win32_paths::from_host_form(file.target);
  std::wstring new_path;
  const HANDLE handle = make_file_in(win32_paths::directory_of(target), new_path);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  file.handle = win32_io::handle_to_int(handle);
  // In the code page, as the run's messages are, where it holds the path.
  if (!win32_names::to_bytes(new_path, file.new_path)) file.new_path = win32_paths::host_form(new_path);
  file.new_name = win32_paths::host_form(new_path);
  // The path fits: the full path is at most longest_path units.
  std::memcpy(pending_path, new_path.c_str(), (std::min(new_path.size(), longest_path + 31) + 1) * sizeof(wchar_t));
  pending_path[longest_path + 31] = L'\0';
  pending_handle = handle;
  pending = true;
  return 0;
}

bool new_file_refused(const ModuleFile&, int error) { return directory_refuses(static_cast<DWORD>(error)); }

void let_go_of_name(ModuleFile&) {
  if (probe_for_other != INVALID_HANDLE_VALUE) ::CloseHandle(probe_for_other);
  probe_for_other = INVALID_HANDLE_VALUE;
}

int open_in_place(ModuleFile& file, bool file_on_disk) {
  if (!file_on_disk && probe_for_other != INVALID_HANDLE_VALUE) {
    file.handle = win32_io::handle_to_int(probe_for_other);
    probe_for_other = INVALID_HANDLE_VALUE;
    return 0;
  }
  const HANDLE handle = ::CreateFileW(wide_name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  file.handle = win32_io::handle_to_int(handle);
  file.cut = true;
  return 0;
}

// ReplaceFileW gives the new file the old one's attributes, its access list
// among them; put_in_place copies those Wine leaves out.
AttributesGiven give_old_attributes(ModuleFile&) { return {}; }

int copy_into_named_file(ModuleFile&) { return ERROR_NOT_SUPPORTED; }

int put_in_place(ModuleFile& file) {
  if (!pending) return ERROR_FILE_NOT_FOUND;
  const std::wstring target = win32_paths::long_form(win32_paths::from_host_form(file.target));
  DWORD error = 0;
  if (!file.replaced.empty()) {
    // ReplaceFileW gives the new file the old one's attributes on Windows;
    // Wine's gives it none of them, so they are copied first as well.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    constexpr DWORD kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kept) != 0)
      ::SetFileAttributesW(pending_path, attributes & kept);
    if (!win32_replace::calls.replace(target.c_str(), pending_path, nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                                      nullptr)) {
      error = ::GetLastError();
      // Without a backup name this error means that the old file is gone
      // and the new one still has its own name: it goes to the name now.
      // Should that fail too, the new file is the only module left, and it
      // stays under its own name for the user to find.
      if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        if (win32_replace::calls.move(pending_path, target.c_str(), 0)) {
          error = 0;
        } else {
          error = ::GetLastError();
          only_module_left = true;
          pending = false;
        }
      }
    }
  } else if (!win32_replace::calls.move(pending_path, target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = ::GetLastError();
  }
  if (error != 0) return static_cast<int>(error);
  pending = false;
  pending_replaces = false;
  return 0;
}

int remove_new_file(ModuleFile&) {
  if (only_module_left) return ERROR_UNABLE_TO_MOVE_REPLACEMENT;
  return static_cast<int>(remove_pending());
}

void remove_new_file_at_stop() noexcept { remove_pending(); }

bool standard_error_is_module() noexcept { return is_replaced_file(::GetStdHandle(STD_ERROR_HANDLE)); }

}  // namespace module_host

const std::size_t module_write_piece = 1024 * 1024;
const std::size_t module_first_piece = 64 * 1024;

int write_module_bytes(int handle, std::string_view text) {
  Locked hold;
  return win32_io::write_all(win32_io::int_to_handle(handle), text) ? 0 : static_cast<int>(::GetLastError());
}

int close_module_handle(int handle) {
  Locked hold;
  const HANDLE file = win32_io::int_to_handle(handle);
  if (file == pending_handle) pending_handle = INVALID_HANDLE_VALUE;
  return ::CloseHandle(file) ? 0 : static_cast<int>(::GetLastError());
}
