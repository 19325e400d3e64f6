// The line that tells of a directory that could not be read to its end.
#pragma once

#include <string>
#include <vector>

/// Adds "Unable to read directory DIR: REASON" for `directory` (as given, ""
/// for the current one, which is told as ".") and the system's error code
/// `error` to `told`, unless `told` holds that line already: a directory is
/// told once, whichever search or lookup found it unreadable. True when the
/// line is new; it is then `told.back()`.
bool note_unread_directory(std::vector<std::string>& told, const std::string& directory, int error);
