// Where the manual of this host's program is, as the usage screen says.
#pragma once

#include <string_view>

/// The usage screen's two lines (each ended by a line feed) that name the
/// manual shipped with the program on this host.
extern const std::string_view manual_note;
