#include "app/table_path.h"

#include <algorithm>

#include "platform/name_bytes.h"

std::size_t base_name(std::string_view text) {
  // Read from the front, a character at a time, so that the second byte of
  // a two-byte character is never taken for a separator.
  std::size_t name_at = 0;
  for (std::size_t i = first_byte_of_note(text, 0, '\\', '/'); i < text.size(); i += character_bytes(text, i))
    if (text[i] == '\\' || text[i] == '/') name_at = i + 1;
  return name_at;
}

void normalise_table_path(std::string& path) { normalise_table_path(path, base_name(path)); }

void normalise_table_path(std::string& path, std::size_t name_at) {
  // Only the last component can hold the extension; a dot in a directory name
  // (MY.DIR, ..) is part of that name. In a name with several dots the
  // extension begins at the last one (orders.2023.dbf); with one dot the last
  // is also the first, as DOS names have it.
  std::size_t dot = std::string::npos;
  for (std::size_t i = first_byte_of_note(path, name_at, '.', '.'); i < path.size(); i += character_bytes(path, i))
    if (path[i] == '.') dot = i;
  if (dot != std::string::npos && path.size() - dot == 4)
    std::copy_n(".dbf", 4, path.begin() + static_cast<std::ptrdiff_t>(dot));  // the usual three letters: in place
  else if (dot != std::string::npos && path.size() - dot < 4) path.replace(dot, std::string::npos, ".dbf");
  else path += ".dbf";
}
