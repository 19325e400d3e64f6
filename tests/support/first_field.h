// One table read through the reader, for tests that only ask which file was
// opened.
#pragma once

#include <string>
#include <string_view>

#include "dbf/table_structure.h"

/// Reads the table at `path`, made from the argument `as_given` (the path
/// itself when none is given), with `reader` and releases it again: the name
/// of its first field, or the reader's messages when it gave no structure.
inline std::string first_field_or_message(TableReader& reader, const std::string& path,
                                          const std::string& as_given = {}) {
  std::string message;
  const TableStructure* structure =
      read_table_structure(reader, path, as_given.empty() ? path : as_given, [&](std::string_view l) { message += l; });
  std::string result = message;
  if (structure != nullptr)
    result = structure->fields.empty() ? "(no fields)" : std::string(structure->fields.front().name);
  release_table(reader);
  return result;
}
