// The module file on Windows. The file is written in binary: the writer
// composes the CR LF line ends itself, and no end-of-file byte is added.
// Its name is in the program's code page, the module's text too, so that
// the name the module writes is the name of the file made.
#include "platform/output_file.h"

#include "platform/win32/io.h"
#include "platform/win32/names.h"
#include "platform/module_file_io.h"

namespace {

// Errors that say that nothing stands under a name.
bool nothing_there(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_PATHNAME || error == ERROR_INVALID_DRIVE;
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

bool create_module_file(const std::string& name, ModuleFile& file, std::string&) {
  file = ModuleFile{};
  file.name = name;
  std::wstring wide;
  if (!win32_names::to_wide(name, wide)) {
    ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  file.fd = win32_io::handle_to_int(handle);
  return true;
}

const std::size_t module_write_piece = 1024 * 1024;
const std::size_t module_first_piece = 64 * 1024;

int write_module_bytes(int fd, std::string_view text) {
  return win32_io::write_all(win32_io::int_to_handle(fd), text) ? 0 : static_cast<int>(::GetLastError());
}

int close_module_handle(int fd) {
  return ::CloseHandle(win32_io::int_to_handle(fd)) ? 0 : static_cast<int>(::GetLastError());
}

// Until this host makes a new file of its own for the module, the module is
// written in place and there is nothing to put in place or to remove.
int place_module_file(ModuleFile&) { return 0; }

void discard_module_file(ModuleFile& file) {
  if (file.fd >= 0) close_module_handle(file.fd);
  file.fd = -1;
}

bool abandon_module_file(std::string_view) noexcept { return false; }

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
