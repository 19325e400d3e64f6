// Telling files apart on DOS: from 3.0 on, the name a file was opened under
// as DOS resolves it (60h), with its drive, its full directory and DOS's own
// upper case; the module's new file by its own name. DOS 2 has only the name
// as given. A standard handle is the module's named file when its drive,
// size, date and time say so (named_file.cc).
#include "platform/file_identity.h"

#include "platform/dos/dos.h"
#include "platform/dos/named_file.h"
#include "platform/dos/new_file.h"

FileIdentity file_identity(int fd, const std::string& name) {
  // The module's handle is known by the new file it writes, not by the name
  // that file will take.
  const char* const module_path = dos::module_new_path(fd);
  if (!dos::version_3_or_later()) {
    // DOS 2 resolves no name: the name in DOS's upper case, as it was given,
    // is all there is. The same file under another spelling is not told.
    FileIdentity spelled = module_path != nullptr ? module_path : name;
    for (char& c : spelled)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return spelled;
  }
  char resolved[128] = {};
  // ES is the data segment all the time, so ES:DI is `resolved`.
  if (dos::call({.ax = 0x6000,
                 .si = dos::offset_of(module_path != nullptr ? module_path : name.c_str()),
                 .di = dos::offset_of(resolved)})
          .carry)
    return FileIdentity();
  std::size_t length = 0;
  while (length < sizeof resolved && resolved[length] != '\0') ++length;
  return FileIdentity(resolved, length);
}

// A standard handle has no name to resolve: it counts as the module's named
// file when DOS tells nothing that sets the two apart.
FileIdentity standard_identity(int handle) {
  const char* const named = dos::module_named_file();
  return named != nullptr && dos::standard_handle_is_named_file(handle) ? file_identity(-1, named) : FileIdentity();
}

FileIdentity standard_output_identity() { return standard_identity(1); }

FileIdentity standard_error_identity() { return standard_identity(2); }
