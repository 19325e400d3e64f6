// The two name operations of the run: where a name's last component begins,
// and the ".dbf" extension forced on every table argument.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Position just after the last backslash or slash of `text`; 0 when it holds
/// neither. A colon is an ordinary character.
std::size_t base_name(std::string_view text);

/// Gives a table path the extension ".dbf": the text from the last '.' of the
/// last component (its only one in a DOS name) is replaced when it is at most
/// 4 characters long, else ".dbf" is appended. The path grows by at most 4 characters.
void normalise_table_path(std::string& path);

/// The same, for a path whose last component begins at `name_at`, as
/// `base_name` gave it.
void normalise_table_path(std::string& path, std::size_t name_at);
