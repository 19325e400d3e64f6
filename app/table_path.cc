#include "app/table_path.h"

std::size_t base_name(std::string_view text) {
  std::size_t at = text.size();
  while (at > 0 && text[at - 1] != '\\' && text[at - 1] != '/') --at;
  return at;
}

void normalise_table_path(std::string& path) {
  // Only the last component can hold the extension; a dot in a directory name
  // (MY.DIR, ..) is part of that name.
  const std::size_t dot = path.find('.', base_name(path));
  if (dot != std::string::npos && path.size() - dot <= 4)
    path.replace(dot, std::string::npos, ".dbf");
  else
    path += ".dbf";
}
