#include "platform/win32/names.h"

#include <windows.h>

#include "platform/name_bytes.h"
#include "platform/win32/io.h"

namespace win32_names {

unsigned code_page() {
  static const unsigned chosen = [] {
    const UINT console = ::GetConsoleCP();
    return console != 0 ? console : ::GetACP();
  }();
  return chosen;
}

bool to_wide(std::string_view bytes, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  // A few code pages (the ISO-2022 ones, for instance) take no flags.
  DWORD flags = MB_ERR_INVALID_CHARS;
  int length = ::MultiByteToWideChar(code_page(), flags, bytes.data(), size, nullptr, 0);
  if (length <= 0 && ::GetLastError() == ERROR_INVALID_FLAGS)
    flags = 0, length = ::MultiByteToWideChar(code_page(), flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  return ::MultiByteToWideChar(code_page(), flags, bytes.data(), size, wide.data(), length) == length;
}

bool to_bytes(std::wstring_view wide, std::string& bytes) {
  bytes.clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  // UTF-8 has a form for every character and takes neither the best-fit
  // flag nor the question whether a default was used; it refuses only a
  // broken surrogate pair.
  // Those that take no flags are checked by the way back below alone.
  const bool utf8 = code_page() == CP_UTF8;
  DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* asked = utf8 ? nullptr : &used_default;
  int length = ::WideCharToMultiByte(code_page(), flags, wide.data(), size, nullptr, 0, nullptr, asked);
  if (length <= 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0, asked = nullptr;
    length = ::WideCharToMultiByte(code_page(), flags, wide.data(), size, nullptr, 0, nullptr, asked);
  }
  if (length <= 0 || used_default) return false;
  bytes.resize(static_cast<std::size_t>(length));
  if (::WideCharToMultiByte(code_page(), flags, wide.data(), size, bytes.data(), length, nullptr, asked) != length ||
      used_default) {
    bytes.clear();
    return false;
  }
  // A code page without best fit may still map a character to itself in
  // another form; only a text that comes back unchanged names the same file.
  std::wstring back;
  if (!to_wide(bytes, back) || back != wide) {
    bytes.clear();
    return false;
  }
  return true;
}

std::string shown_text(std::wstring_view text) {
  std::string shown;
  for (const wchar_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      shown += static_cast<char>(unit);
    } else {
      static const char digits[] = "0123456789ABCDEF";
      const unsigned value = static_cast<unsigned>(unit);
      shown += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) shown += digits[(value >> shift) & 0xF];
    }
  }
  return shown;
}

std::string unwritable_name_message(std::wstring_view name) {
  return "Name not in code page " + std::to_string(code_page()) + ", skipped: " + shown_text(name);
}

void report_unwritable_name(std::wstring_view name) {
  win32_io::write_all(::GetStdHandle(STD_ERROR_HANDLE), unwritable_name_message(name) + "\r\n");
}

}  // namespace win32_names

bool is_lead_byte(unsigned char byte) {
  // The system's table for the code page, asked once for every byte value.
  // UTF-8 and the single-byte code pages have no lead bytes.
  static const auto leads = [] {
    struct Table {
      bool lead[256];
    } table{};
    for (unsigned value = 0x80; value < 256; ++value)
      table.lead[value] = ::IsDBCSLeadByteEx(win32_names::code_page(), static_cast<BYTE>(value)) != 0;
    return table;
  }();
  return leads.lead[byte];
}
