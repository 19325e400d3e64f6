// Files told apart by the volume's serial number and the file's index on it,
// which the system gives for an open handle whatever name it was opened by.
#include "platform/file_identity.h"

#include <cstring>

#include "platform/win32/io.h"

namespace {

FileIdentity identity_of(HANDLE handle) {
  // Only a file on a disk has an index; a console or a pipe is never a table
  // nor the module.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK) return {};
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(handle, &information)) return {};
  const DWORD parts[] = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  FileIdentity identity(sizeof parts, '\0');
  std::memcpy(identity.data(), parts, sizeof parts);
  return identity;
}

}  // namespace

FileIdentity file_identity(int handle, const std::string&) {
  if (handle == -1) return {};
  return identity_of(win32_io::int_to_handle(handle));
}

FileIdentity standard_output_identity() { return identity_of(::GetStdHandle(STD_OUTPUT_HANDLE)); }

FileIdentity standard_error_identity() { return identity_of(::GetStdHandle(STD_ERROR_HANDLE)); }
