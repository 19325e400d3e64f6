// The module file on Windows. The file is written in binary: the writer
// composes the CR LF line ends itself, and no end-of-file byte is added.
// Its name is in the program's code page, the module's text too, so that
// the name the module writes is the name of the file made.
//
// The module is written to a new file with a fresh name in the directory of
// the file it replaces, and put in place once it is whole and closed:
// ReplaceFileW over a name that exists (which keeps the old file's
// attributes), MoveFileExW to a new name. Names that are no file on a disk
// (CON, NUL, PRN, a pipe) are written in place.
//
// A console control handler runs on a thread of its own, while the main
// thread may be writing. Every step on the new file (making it, each write,
// the close, putting it in place, removing it) holds one lock, and the
// handler takes that lock and keeps it until the process has ended: it
// never meets the file half-way through a step, and the main thread takes
// no step after it.
#include "platform/output_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/module_file_io.h"
#include "platform/win32/io.h"
#include "platform/win32/module_stop.h"
#include "platform/win32/names.h"

namespace {

// Errors that say that nothing stands under a name.
bool nothing_there(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_PATHNAME || error == ERROR_INVALID_DRIVE;
}

// Errors that say only that the directory takes no new file.
bool directory_refuses(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_NOT_SUPPORTED;
}

SRWLOCK module_lock = SRWLOCK_INIT;

struct Locked {
  Locked() { ::AcquireSRWLockExclusive(&module_lock); }
  ~Locked() { ::ReleaseSRWLockExclusive(&module_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// The new file while the module is written, in static storage, so that the
// control handler and the out-of-memory end can remove it and say so
// without taking memory. Kept under the lock.
constexpr std::size_t longest_path = 32768;
wchar_t pending_path[longest_path + 32];
char pending_name[4 * longest_path + 1];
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

// The full path of `name`, as the system resolves it.
bool full_path(const std::wstring& name, std::wstring& path) {
  path.assign(longest_path, L'\0');
  const DWORD length = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr);
  if (length == 0 || length >= path.size()) return false;
  path.resize(length);
  return true;
}

// The record keeps the host's paths in UTF-8, which holds every name the
// system has, whatever the code page holds.
std::string host_form(std::wstring_view path) {
  std::string text(path.size() * 4, '\0');
  const int length = path.empty() ? 0
                                  : ::WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                                          text.data(), static_cast<int>(text.size()), nullptr, nullptr);
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}

std::wstring from_host_form(std::string_view text) {
  std::wstring path(text.size(), L'\0');
  const int length = text.empty() ? 0
                                  : ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                          path.data(), static_cast<int>(path.size()));
  path.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return path;
}

// The directory part of a full path, with its last separator.
std::wstring directory_of(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// Makes a new file in `directory` with a fresh name, and records it for the
// handler. INVALID_HANDLE_VALUE with the error set when the directory
// refuses it. Called with the lock held.
HANDLE make_new_file(const std::wstring& directory, std::wstring& path) {
  static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  unsigned long long seed = static_cast<unsigned long long>(now.QuadPart) ^ ::GetCurrentProcessId() * 2654435761ULL;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = directory + L".schemakr-";
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      path.push_back(letters[(seed >> 33) % (sizeof letters / sizeof letters[0] - 1)]);
    }
    // Shared for reading, so that the file can be looked at while it is
    // written, and for deleting, so that it can be removed while open.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Opens the named file itself, made or emptied, for a module written in
// place. False with the error set when refused.
bool written_in_place(const std::wstring& name, ModuleFile& file) {
  const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  file.fd = win32_io::handle_to_int(handle);
  return true;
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

void tell_unchanged(std::string_view reason) noexcept {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (is_replaced_file(error)) return;
  win32_io::write_all(error, reason);
  win32_io::write_all(error, ": ");
  win32_io::write_all(error, pending_name);
  win32_io::write_all(error, " is unchanged\r\n");
}

}  // namespace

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

namespace {

bool begin_module_file(const std::string& name, ModuleFile& file, std::string& notice);

}  // namespace

bool create_module_file(const std::string& name, ModuleFile& file, std::string& notice) {
  if (begin_module_file(name, file, notice)) return true;
  // The system's reason, for the line that follows "ERROR opening"; no name
  // at all has none.
  file.error = name.empty() ? 0 : static_cast<int>(::GetLastError());
  return false;
}

namespace {

bool begin_module_file(const std::string& name, ModuleFile& file, std::string& notice) {
  file = ModuleFile{};
  file.name = name;
  std::wstring wide;
  if (name.empty() || !win32_names::to_wide(name, wide)) {
    ::SetLastError(name.empty() ? ERROR_INVALID_NAME : ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  // An existing name must be one that can be written now: opened for
  // writing, without emptying it. A read-only file is refused as it always
  // was, although ReplaceFileW might replace it.
  const HANDLE probe = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool exists = probe != INVALID_HANDLE_VALUE;
  if (!exists && !nothing_there(::GetLastError())) return false;
  if (exists) {
    if (::GetFileType(probe) != FILE_TYPE_DISK) {
      // A device or a pipe: the module goes there as it is written.
      file.fd = win32_io::handle_to_int(probe);
      return true;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool described = ::GetFileInformationByHandle(probe, &information) != 0;
    ::CloseHandle(probe);
    if (!described) return false;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      ::SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    const DWORD parts[] = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    file.replaced.assign(reinterpret_cast<const char*>(parts), sizeof parts);
  }
  std::wstring target;
  if (!full_path(wide, target)) return false;
  file.target = host_form(target);

  Locked hold;
  std::wstring new_path;
  const HANDLE handle = make_new_file(directory_of(target), new_path);
  if (handle == INVALID_HANDLE_VALUE) {
    // A directory that lets its files be written but takes no new one: the
    // module goes to the named file itself, as it must.
    const DWORD refused = ::GetLastError();
    if (!directory_refuses(refused)) return false;
    if (!written_in_place(wide, file)) return false;
    notice = "Writing " + name + " in place: its directory takes no new file (" +
             describe_error(static_cast<int>(refused)) + ")";
    return true;
  }
  file.fd = win32_io::handle_to_int(handle);
  // In the code page, as the run's messages are, where it holds the path.
  if (!win32_names::to_bytes(new_path, file.new_path)) file.new_path = host_form(new_path);
  pending_replaces = !file.replaced.empty();
  if (pending_replaces) std::memcpy(pending_replaced, file.replaced.data(), sizeof pending_replaced);
  // The path fits: the full path is at most longest_path units, the name at
  // most 4 bytes a unit.
  std::memcpy(pending_path, new_path.c_str(), (std::min(new_path.size(), longest_path + 31) + 1) * sizeof(wchar_t));
  pending_path[longest_path + 31] = L'\0';
  const std::size_t name_size = std::min(name.size(), sizeof pending_name - 1);
  std::memcpy(pending_name, name.data(), name_size);
  pending_name[name_size] = '\0';
  pending_handle = handle;
  pending = true;
  return true;
}

}  // namespace

const std::size_t module_write_piece = 1024 * 1024;
const std::size_t module_first_piece = 64 * 1024;

int write_module_bytes(int fd, std::string_view text) {
  Locked hold;
  return win32_io::write_all(win32_io::int_to_handle(fd), text) ? 0 : static_cast<int>(::GetLastError());
}

int close_module_handle(int fd) {
  Locked hold;
  const HANDLE handle = win32_io::int_to_handle(fd);
  if (handle == pending_handle) pending_handle = INVALID_HANDLE_VALUE;
  return ::CloseHandle(handle) ? 0 : static_cast<int>(::GetLastError());
}

// Puts the closed new file in place under the module's name; 0 or the
// system's error code.
int place_module_file(ModuleFile& file);

bool close_module_file(ModuleFile& file) {
  if (file.fd < 0) return file.error == 0;
  if (finish_module_writing(file)) {
    if (const int placed = place_module_file(file); placed != 0) {
      file.error = placed;
      file.failed = ModuleStep::place;
    }
  }
  if (file.error != 0) discard_module_file(file);
  return file.error == 0;
}

int place_module_file(ModuleFile& file) {
  if (file.new_path.empty()) return 0;
  Locked hold;
  if (!pending) return ERROR_FILE_NOT_FOUND;
  const std::wstring target = from_host_form(file.target);
  DWORD error = 0;
  if (!file.replaced.empty()) {
    // ReplaceFileW gives the new file the old one's attributes on Windows;
    // Wine's gives it none of them, so they are copied first as well.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kept) != 0)
      ::SetFileAttributesW(pending_path, attributes & kept);
    if (!::ReplaceFileW(target.c_str(), pending_path, nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      error = ::GetLastError();
      // Without a backup name this error means that the old file is gone
      // and the new one still has its own name: it goes to the name now.
      if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT && ::MoveFileExW(pending_path, target.c_str(), 0)) error = 0;
    }
  } else if (!::MoveFileExW(pending_path, target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = ::GetLastError();
  }
  if (error != 0) return static_cast<int>(error);
  pending = false;
  file.new_path.clear();
  return 0;
}

void discard_module_file(ModuleFile& file) {
  Locked hold;
  const HANDLE handle = win32_io::int_to_handle(file.fd);
  if (file.fd != -1 && handle != pending_handle) ::CloseHandle(handle);
  file.fd = -1;
  if (file.new_path.empty()) return;
  // A new file that cannot be removed keeps its name in the record, for the
  // message that names it.
  file.remove_error = static_cast<int>(remove_pending());
  if (file.remove_error == 0) file.new_path.clear();
}

bool abandon_module_file(std::string_view reason) noexcept {
  // Called when memory has run out, which may be inside a step that holds
  // the lock on this same thread: then no other thread is in a step, and
  // the lock is not waited for.
  const bool locked = ::TryAcquireSRWLockExclusive(&module_lock) != 0;
  const bool removed = pending;
  if (removed) {
    remove_pending();
    tell_unchanged(reason);
  }
  if (locked) ::ReleaseSRWLockExclusive(&module_lock);
  return removed;
}

void end_run_by_control_event(unsigned status) noexcept {
  // The lock is taken for good: no step on the new file comes after this.
  ::AcquireSRWLockExclusive(&module_lock);
  if (pending) {
    remove_pending();
    tell_unchanged("SCHEMAKR stopped");
  }
  ::TerminateProcess(::GetCurrentProcess(), status);
  for (;;) ::Sleep(INFINITE);
}

std::string describe_error(int error) {
  wchar_t text[512];
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(error),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text / sizeof text[0], nullptr);
  // In the code page of the rest of the output; a text that has no form
  // there gives the number.
  std::string description;
  if (length == 0 || !win32_names::to_bytes(std::wstring_view(text, length), description))
    return "error " + std::to_string(error);
  // The system's text ends with a full stop and a line end; the message
  // puts it inside a line of its own.
  while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                  description.back() == ' ' || description.back() == '.'))
    description.pop_back();
  return description;
}
