/*
 * Gives the same helpers over Windows handles, which travel as int and are widened back before
 * each call.
 */
#include "tests/support/test_host.h"

#include <cstdint>
#include <stdexcept>

#include <windows.h>

namespace {

HANDLE as_handle(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }

}  // namespace

const bool posix_host = false;

long long file_position(int fd) {
  LARGE_INTEGER position{};
  // A move of 0 bytes from the current position changes nothing and reports where the file stands.
  if (!::SetFilePointerEx(as_handle(fd), LARGE_INTEGER{}, &position, FILE_CURRENT)) return -1;
  return position.QuadPart;
}

bool descriptor_open(int fd) {
  DWORD flags;
  return ::GetHandleInformation(as_handle(fd), &flags) != 0;
}

void hide_entry(const std::string& name) {
  const DWORD attributes = ::GetFileAttributesA(name.c_str());
  // The OR keeps the attributes the entry already has.
  if (attributes == INVALID_FILE_ATTRIBUTES || !::SetFileAttributesA(name.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN))
    throw std::runtime_error("cannot hide " + name);
}

std::string where_permissions_bind(const std::function<std::string()>& body) { return body(); }
