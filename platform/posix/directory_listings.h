// The directories that the POSIX host reads for the run: a table asked for
// as CUSTOMER.dbf is found among their names as CUSTOMER.DBF, and a
// wildcard search and the opening of tables share the names read once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/posix/folded_names.h"
#include "platform/table_file.h"

/// The names of one directory, found by their lower-cased form: read once,
/// the first time a table is not found under the name given or its path,
/// unless a wildcard search of the same directory has listed it before.
struct FoldedDirectory : FoldedNames {
  bool listed_by_search = false;  // `names` came from a wildcard search, not from a lookup
  bool read_again = false;        // read once more for a name of it that had gone
  bool unlisted = false;          // the system refused to list it
};

/// Hashes a directory part given as any kind of text, so that it is found
/// without making a string of it.
struct DirectoryPartHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view part) const { return std::hash<std::string_view>{}(part); }
};

/// The directories read so far in this run, by the directory part of the
/// path as given ("" for the current directory).
struct DirectoryListings {
  std::unordered_map<std::string, FoldedDirectory, DirectoryPartHash, std::equal_to<>> by_prefix;
};

/// The listings that `index` keeps, made empty the first time they are
/// asked for.
DirectoryListings& listings_of(TableFileIndex& index);
