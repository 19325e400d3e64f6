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
  // (MY.DIR, ..) is part of that name.
  const std::size_t dot = path.find('.', name_at);
  if (dot != std::string::npos && path.size() - dot == 4)
    std::copy_n(".dbf", 4, path.begin() + static_cast<std::ptrdiff_t>(dot));  // the usual three letters: in place
  else if (dot != std::string::npos && path.size() - dot < 4)
    path.replace(dot, std::string::npos, ".dbf");
  else
    path += ".dbf";
}
