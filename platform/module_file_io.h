// The things each host does for the module file's buffered writing in
// platform/output_file.cc; the rest of it is the same on every host.
#pragma once

#include <cstddef>
#include <string_view>

/// The size of the pieces in which the module's text goes to its file once
/// memory allows: on a host with memory to spare large pieces keep the
/// number of writes per table well below one.
extern const std::size_t module_write_piece;

/// The buffer's first size, taken before anything is known of the module's
/// length, so that a small module never asks for the large piece.
extern const std::size_t module_first_piece;

/// Writes all of `text` to the open module file `handle`. 0, or the system's
/// error code when a write was refused.
int write_module_bytes(int handle, std::string_view text);

/// Closes the module file `handle`. 0, or the system's error code when the close
/// failed (a write error the system reports only then).
int close_module_handle(int handle);
