// The generated module's file: the probe before it is created, creation, and
// buffered writing with the module's CR LF line ends.
#pragma once

#include <string>
#include <string_view>

/// True when an entry other than a directory stands under `name`, whether or
/// not it can be read, so that no existing file is emptied unasked.
bool output_name_exists(const std::string& name);

/// The open module file. The module's text is composed straight into
/// `buffer`, with CR LF line ends, and written in large pieces; `error` keeps
/// the first failure (an errno value, 0 for none).
struct ModuleFile {
  int fd = -1;
  std::string buffer;
  int error = 0;
};

/// Creates `name`, or empties it when it exists, for reading and writing.
/// False when the system refuses; `file` is then left closed.
bool create_module_file(const std::string& name, ModuleFile& file);

/// Called after a whole piece of text has been added to `buffer`: writes the
/// buffer out once it holds 1 MiB or more. After a failed write nothing more
/// is written; the failure is kept.
void module_text_added(ModuleFile& file);

/// Writes what is left and closes the file. False when any write or the close
/// failed.
bool close_module_file(ModuleFile& file);

/// The system's description of an errno value.
std::string describe_error(int error);
