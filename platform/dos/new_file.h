// The module's new file on DOS: made beside the named file, known while it
// exists, so that a stop can remove it.
#pragma once

#include <string>

namespace dos {

/// Creates `path` with 3Ch, attribute 0: an ordinary file, shown by DIR.
/// The handle, or -1 with `error` set.
int create_file(const char* path, int& error);

/// Makes the module's new file, with a fresh name, in the directory of
/// `named`, and keeps it as the file a stop removes; `path` (which must stay
/// as it is until the file is placed or removed) gets its name. The handle,
/// or -1 with `error` set.
int make_module_new_file(const std::string& named, std::string& path, int& error);

/// The new file is placed or removed: a stop no longer removes it.
void new_file_settled() noexcept;

/// `handle` is closed: when it was the new file's, a stop has none to close.
void new_file_closed(int handle) noexcept;

/// The new file that the module is written to, when `handle` is the
/// module's open handle and the module is not written in place; else null.
const char* module_new_path(int handle) noexcept;

}  // namespace dos
