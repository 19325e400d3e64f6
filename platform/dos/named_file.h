// The file the module is named, on DOS, where more than its name is asked:
// whether a standard handle is it, its length cut and read back, its date,
// and the module copied into it through such a handle.
#pragma once

struct ModuleFile;

namespace dos {

/// `name` is the file the module is named, from its look until the module
/// is done with it (null then).
void hold_named_file(const char* name) noexcept;

/// The file the module is named, from its look until it is done with the
/// name; else null.
const char* module_named_file() noexcept;

/// True when standard handle 0, 1 or 2 is, by all DOS tells, the file that
/// the module is named.
bool standard_handle_is_named_file(int handle) noexcept;

/// True when none of handles 0 to 2 is the named file.
bool no_standard_handle_is_named_file() noexcept;

/// Asks for the length of `handle`'s file to be `length`, at most its length
/// now, by a write of no bytes there, and reads the length back: MS-DOS and
/// FreeDOS cut the file, DOSBox's FAT disks keep it as it was. 0 with `cut`
/// telling which, or DOS's error code.
int cut_to(int handle, long length, bool& cut);

/// Gives the file open on `handle` the date and time of the run (5701h, from
/// 2Ah and 2Ch); a device keeps what it has.
void stamp_with_now(int handle);

/// Copies the closed new file's bytes into the named file through
/// `through`, a standard handle that is that file, and deletes the new file.
/// The file ends as what it held or the whole new module; `file.cut` is set
/// when it could be neither. 0 or DOS's error code.
int copy_bytes_into_named_file(ModuleFile& file, int through);

}  // namespace dos
