#include "app/table_path.h"

#include <algorithm>

std::size_t base_name(std::string_view text) {
  const char* const begin = text.data();
  const char* at = begin + text.size();
  while (at != begin && at[-1] != '\\' && at[-1] != '/') --at;
  return static_cast<std::size_t>(at - begin);
}

void normalise_table_path(std::string& path) { normalise_table_path(path, base_name(path)); }

void normalise_table_path(std::string& path, std::size_t name_at) {
  // Only the last component can hold the extension; a dot in a directory name
  // (MY.DIR, ..) is part of that name. In a name with several dots the
  // extension begins at the last one (orders.2023.dbf); with one dot the last
  // is also the first, as DOS names have it.
  std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot < name_at) dot = std::string::npos;
  if (dot != std::string::npos && path.size() - dot == 4)
    std::copy_n(".dbf", 4, path.begin() + static_cast<std::ptrdiff_t>(dot));  // the usual three letters: in place
  else if (dot != std::string::npos && path.size() - dot < 4)
    path.replace(dot, std::string::npos, ".dbf");
  else
    path += ".dbf";
}
