// What a stop (a signal, a break, a console control event, the end for
// lack of memory) finds of the module, and the steps the host takes for it.
// The policy (platform/module_file.cc) keeps the record at each step; the
// end of the module at a stop (abandon_module_file) reads it, without taking
// memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/output_file.h"

/// What the module is doing, as a stop would find it.
enum class ModuleAtStop {
  none,        // nothing is being written to a file on a disk
  new_file,    // a new file is being written; the named file is as it was, or not there
  named_file,  // the named file itself, emptied, is being written
  copying,     // the new file is being copied into the named file, emptied for it
};

/// Keeps `state` and `file`'s name for a stop, until the next call; the
/// name's string stays as it is until the state is `none` again. Called
/// with stops held off wherever a stop could meet it half made.
void record_for_stop(const ModuleFile& file, ModuleAtStop state);

/// Nothing of the module is left for a stop to remove or tell of.
void clear_for_stop();

namespace module_host {

/// At the start of a stop (from a handler, or the end for lack of memory):
/// keeps any step on the module from running beside it where one could (a
/// control handler runs on a thread of its own). True when it took
/// something that leave_stop gives back.
bool enter_stop() noexcept;
void leave_stop(bool entered) noexcept;

/// From a signal or control handler: removes the new file this run is
/// writing. Takes no memory.
void remove_new_file_at_stop() noexcept;

/// From a handler: true when the standard error handle leads to the module,
/// or to the file it replaces, where a line would change what it tells of.
bool standard_error_is_module() noexcept;

/// From a handler: true when standard error leads where standard output
/// does and the last character written there was not a line end.
bool standard_error_mid_line() noexcept;

/// Writes the pieces of one line to standard error, in one call where the
/// host allows. Takes no memory.
void write_stop_line(const std::string_view* pieces, std::size_t count) noexcept;

/// The line end of a line written straight to standard error.
extern const std::string_view stop_line_end;

}  // namespace module_host
