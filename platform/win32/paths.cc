/*
 * Stateless conversions between the forms of a path: full_path resolves a name against the current
 * directory, and the others work on the text they are given, so none shows that a file exists.
 */
#include "platform/win32/paths.h"

#include <windows.h>

namespace win32_paths {

bool has_forbidden_character(std::wstring_view name) {
  const std::size_t separator = name.find_last_of(L"\\/");
  // A name that ends in a separator leaves an empty component, which passes.
  const std::wstring_view last = separator == std::wstring_view::npos ? name : name.substr(separator + 1);
  for (const wchar_t unit : last)
    if (unit < 0x20 || unit == L'"' || unit == L'*' || unit == L'<' || unit == L'>' || unit == L'?' || unit == L'|')
      return true;
  return false;
}

std::wstring long_form(const std::wstring& path) {
  if (path.size() < MAX_PATH || path.starts_with(L"\\\\?\\")) return path;
  if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

bool full_path(const std::wstring& name, std::wstring& path) {
  path.assign(longest_path, L'\0');
  const DWORD length = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr);
  // When the buffer is too small, the length returned is the size needed, not an error.
  if (length == 0 || length >= path.size()) return false;
  path.resize(length);
  return true;
}

std::string host_form(std::wstring_view path) {
  // A UTF-16 unit needs at most three bytes in UTF-8, so the buffer suffices.
  std::string text(path.size() * 4, '\0');
  const int length = path.empty() ? 0
                                  : ::WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                                          text.data(), static_cast<int>(text.size()), nullptr, nullptr);
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}

std::wstring from_host_form(std::string_view text) {
  // UTF-8 never decodes to more units than it has bytes.
  std::wstring path(text.size(), L'\0');
  const int length = text.empty() ? 0
                                  : ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                          path.data(), static_cast<int>(path.size()));
  path.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return path;
}

std::wstring directory_of(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

}  // namespace win32_paths
