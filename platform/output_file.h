// The generated module's file: the probe before it is made, its making, the
// buffered writing with the module's CR LF line ends, and putting it in
// place. The module is written to a new file that this run makes beside the
// named one, and it replaces the name only once it is whole: until then the
// named file is untouched, and a run that ends early removes the new file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_identity.h"

/// True when an entry other than a directory stands under `name`, whether or
/// not it can be read, so that no existing file is emptied unasked.
bool output_name_exists(const std::string& name);

/// The step of the module's way to its name that failed.
enum class ModuleStep { none, create, write, close, place };

/// The open module. Its text is composed straight into `buffer`, with CR LF
/// line ends, and written in large pieces; `used` bytes of it are text not
/// yet written. `error` keeps the first failure (the system's error code, 0
/// for none) and `failed` the step it came in.
struct ModuleFile {
  int handle = -1;
  std::unique_ptr<char[]> buffer;
  std::size_t used = 0;
  std::size_t capacity = 0;
  int error = 0;
  ModuleStep failed = ModuleStep::none;
  std::string name;       // the output name as typed
  std::string target;     // the file the module replaces, a link's target resolved (the host's form)
  std::string new_path;   // the new file this run made, as told to the user; empty when the module is written in place
  std::string new_name;   // the same in the host's form (on POSIX, its name in `directory`)
  int directory = -1;     // the target's directory, held open for the run where the host can (POSIX)
  FileIdentity replaced;  // the file that stands under the name now; empty when none does or the host cannot tell
  bool existed = false;   // a file stood under the name when the module was begun
  bool in_place = false;  // the module is written into the named file itself
  bool cut = false;       // ... which is a file on a disk, emptied for it: a module cut short leaves it incomplete
  int remove_error = 0;   // why the new file of a failed run could not be removed; `new_path` then still names it
  std::string late_notice;  // set when the module had to be written in place only at its close
};

/// Opens the module for `name`. An existing name must be a file that can be
/// written; then a new file with a fresh name is made in its directory (or
/// the directory of the name, for a new one). A name that is no file on a
/// disk (a device, a pipe) is written in place; so is a file the new one
/// could not replace (its directory refuses a new file, or the new file
/// could not take its owner or place), and `notice` then holds one line
/// (without its line end) saying so. False when neither can be had: `file`
/// is then closed, nothing was made, and `file.error` holds the system's
/// reason where it gave one (see module_failure_lines).
bool create_module_file(const std::string& name, ModuleFile& file, std::string& notice);

/// Room for at least `size` more bytes behind the text not yet written; the
/// text gathered so far is written out first when the room would not fit in
/// the buffer. The buffer starts at `module_first_piece` bytes and grows
/// towards `module_write_piece` while memory allows. Text put there counts
/// once `module_text_added` is called. After a failed write nothing more is
/// written; the failure is kept.
inline char* module_room(ModuleFile& file, std::size_t size);

/// The way of module_room when the buffer has no room left.
char* module_room_after_writing(ModuleFile& file, std::size_t size);

/// The text up to `end`, a position in the room, is added.
void module_text_added(ModuleFile& file, const char* end);

/// The text added and not yet written.
std::string_view module_pending_text(const ModuleFile& file);

/// Writes what is left, closes the file and puts it in place under its name.
/// False when any step failed: the new file is then removed and the named
/// file is as it was, or, written in place, incomplete (`failed` and `error`
/// say why). A new file that could not take the old one's access is copied
/// into the named file instead, and `late_notice` then says so.
bool close_module_file(ModuleFile& file);

/// The first part of close_module_file on every host: writes what is left
/// and closes the file. False when a write or the close failed (`failed`
/// and `error` say which and why; a later failure never takes the place of
/// the first one's reason).
bool finish_module_writing(ModuleFile& file);

/// Closes the module if it is open and removes the new file, for a run that
/// ends early; the named file stays as it was. A module written in place is
/// only closed.
void discard_module_file(ModuleFile& file);

/// For a run that ends at once (a signal, a break, memory gone): removes the
/// new file of this run if one is being written, and writes `reason`, ": ",
/// the module's name, what became of it (" is unchanged", " was not made",
/// or " is incomplete" for a file written in place) and a line end straight
/// to the standard error handle, on a line of its own. Takes no memory and
/// no lock. False, writing nothing, when no module is being written to a
/// file on a disk.
bool abandon_module_file(std::string_view reason) noexcept;

/// The lines that tell of a module that did not reach its name, each with
/// its line end: the failed step and its reason, the named file left
/// incomplete, a new file left behind.
std::string module_failure_lines(const ModuleFile& file);

/// The line that gives the system's reason why the module could not be
/// begun, or "" when it gave none.
std::string module_creation_failure_line(const ModuleFile& file);

/// The notice for a module written in place: "Writing NAME in place: REASON".
std::string module_in_place_notice(const std::string& name, std::string_view reason);

inline char* module_room(ModuleFile& file, std::size_t size) {
  if (file.capacity - file.used >= size) return file.buffer.get() + file.used;
  return module_room_after_writing(file, size);
}
