// Telling files apart on DOS: from 3.0 on, the name a file was opened under
// as DOS resolves it (60h), with its drive, its full directory and DOS's own
// upper case. DOS 2 cannot tell, nor which file handle 1 writes to.
#include "platform/file_identity.h"

#include "platform/dos/dos.h"

FileIdentity file_identity(int, const std::string& name) {
  if (!dos::version_3_or_later()) return FileIdentity();
  char resolved[128] = {};
  // ES is the data segment all the time, so ES:DI is `resolved`.
  if (dos::call({.ax = 0x6000, .si = dos::offset_of(name.c_str()), .di = dos::offset_of(resolved)}).carry)
    return FileIdentity();
  std::size_t length = 0;
  while (length < sizeof resolved && resolved[length] != '\0') ++length;
  return FileIdentity(resolved, length);
}

FileIdentity standard_output_identity() { return FileIdentity(); }

FileIdentity standard_error_identity() { return FileIdentity(); }
