// Paths on Windows as the module file's steps take them: whole, in the
// long form where the plain one would not fit, and in the UTF-8 form that
// the module's record keeps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win32_paths {

/// Room for the longest path the system takes, in UTF-16 units, with its
/// zero unit: 32,767 behind \\?\.
inline constexpr std::size_t longest_path = 32768;

/// True when the last component of `name` holds a character no file name on
/// Windows may hold. A drive's colon and the \\?\ prefix sit before it.
bool has_forbidden_character(std::wstring_view name);

/// `path`, a full path, in the form that passes MAX_PATH: behind \\?\ (for
/// a share, \\?\UNC\) when the plain one would not fit.
std::wstring long_form(const std::wstring& path);

/// The full path of `name`, as the system resolves it. False when it cannot
/// (GetLastError tells why) or the path is longer than longest_path.
bool full_path(const std::wstring& name, std::wstring& path);

/// `path` in UTF-8, which holds every name the system has, whatever the
/// code page holds; and back.
std::string host_form(std::wstring_view path);
std::wstring from_host_form(std::string_view text);

/// The directory part of a full path, with its last separator.
std::wstring directory_of(const std::wstring& path);

}  // namespace win32_paths
