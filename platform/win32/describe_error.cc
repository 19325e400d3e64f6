// The system's text for an error code, in the code page of the program's
// other output.
#include "platform/describe_error.h"

#include <string>

#include <windows.h>

#include "platform/win32/names.h"

std::string describe_error(int error) {
  wchar_t text[512];
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(error),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text / sizeof text[0], nullptr);
  // In the code page of the rest of the output; a text that has no form
  // there gives the number.
  std::string description;
  if (length == 0 || !win32_names::to_bytes(std::wstring_view(text, length), description))
    return "error " + std::to_string(error);
  // The system's text ends with a full stop and a line end; the message
  // puts it inside a line of its own.
  while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                  description.back() == ' ' || description.back() == '.'))
    description.pop_back();
  return description;
}
