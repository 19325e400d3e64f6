// The steps by which the module reaches its name, each one a primitive of
// the host, and the record a stop reads. The policy that strings them
// together (platform/module_file.cc) is the same on every host: a name that
// holds a file on a disk is replaced by a new file made beside it, once the
// new file is whole; anything else, and a file that the new one could not
// replace with its access kept, is written in place. What the user is told
// about either is composed there too, so each host says the same.
//
// A host's file holds these primitives and nothing of the policy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/module_stop.h"
#include "platform/output_file.h"

/// What stands under the output name, as the host's look at it found.
enum class NameKind {
  none,     // nothing: the module makes the name
  file,     // a file on a disk, which the module replaces
  other,    // a device, a pipe, a descriptor of this process: written in place
  refused,  // the look failed, or the name is a directory: nothing is made
};

struct NameLook {
  NameKind kind = NameKind::none;
  /// Set when a file on a disk cannot be replaced with its access kept (and
  /// so is written in place): why, for the notice. Decided before the first
  /// table is read.
  std::string in_place_reason;
  /// The system's code when `kind` is `refused`.
  int error = 0;
};

namespace module_host {

/// Looks at what stands under `name`, following links to the entry they
/// lead to, and keeps in `file` what the later steps need to reach it
/// (`file.replaced` gets the identity of a file that is there). An existing
/// file must be one that can be written now.
NameLook look_at_name(const std::string& name, ModuleFile& file);

/// Makes the new file beside the named one, exclusively, under a fresh name
/// (see fresh_module_name), readable by its owner alone when it is to
/// replace a file; `file.handle` and `file.new_path` then name it. Called with
/// stops held off; it records the file for remove_new_file_at_stop. 0 or the
/// system's code.
int make_new_file(ModuleFile& file);

/// True when `error`, from make_new_file, says only that the new file cannot
/// be had there, while the named file itself may still be written.
bool new_file_refused(const ModuleFile& file, int error);

/// Opens the named file itself for a module written in place: made or
/// emptied when it is a file on a disk, as it is otherwise. 0 or the
/// system's code.
int open_in_place(ModuleFile& file, bool file_on_disk);

/// What give_old_attributes came to: `error` 0 when the new file's access
/// is the old one's. With `access_differs` the new file could not take it
/// (a call refused, or a file system that keeps rules of its own), and the
/// module goes into the old file instead; without, the step itself could not
/// be taken (no descriptor left, say), and the old file stays as it is.
struct AttributesGiven {
  int error = 0;
  bool access_differs = false;
};

/// Gives the whole and closed new file the owner, group, mode, access list
/// and other attributes of the file it replaces, then compares them.
AttributesGiven give_old_attributes(ModuleFile& file);

/// Puts the new file's bytes into the named file itself, for a file whose
/// access the new one could not take: 0 or the system's code. Sets
/// `file.cut` once the named file is emptied. The new file stays for discard
/// to remove.
int copy_into_named_file(ModuleFile& file);

/// Renames the closed new file over the name: 0 or the system's code. Called
/// with stops held off.
int put_in_place(ModuleFile& file);

/// Removes the new file: 0 or the system's code. Called with stops held off.
int remove_new_file(ModuleFile& file);

/// The module is done with its name: placed, written in place and closed,
/// discarded, or refused. What the host took for the name is given back.
void let_go_of_name(ModuleFile& file);

/// Holds off the signals or breaks that stop a run, and lets them through
/// again, so that a handler never meets a step half made.
void hold_stops();
void release_stops();

}  // namespace module_host

/// The fresh name of the new file for `seed` (from the clock and the process)
/// and the attempt: ".schemakr-" and six letters or digits.
std::string fresh_module_name(unsigned long seed, int attempt);
