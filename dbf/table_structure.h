// The dBASE III header and field descriptors, and the reader that turns one
// table file into its structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table_file.h"

constexpr std::size_t header_size = 32;
constexpr std::size_t header_length_offset = 8;  // 16-bit little-endian
constexpr std::size_t descriptor_size = 32;
constexpr std::size_t name_width = 11;
constexpr std::size_t type_offset = 11;
constexpr std::size_t length_offset = 16;
constexpr std::size_t decimals_offset = 17;
// One read of this much takes the header and up to 127 descriptors.
constexpr std::size_t table_prefix_size = 4096;

/// One field as its descriptor gives it: the name's bytes up to the first zero
/// byte (at most 11), the type byte as stored, the length and decimal count.
/// A structure the reader made points into the descriptor bytes it keeps,
/// until `release_table`.
struct FieldDescriptor {
  std::string_view name;
  unsigned char type = 0;
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
};

/// The fields of one table in file order; their number is the field count.
struct TableStructure {
  std::vector<FieldDescriptor> fields;
};

/// The reader's current table: the open file, its header and descriptor
/// bytes and its structure, held from a read until `release_table`. `index`
/// remembers directories read for names that differ in case, for the whole
/// run, and the identity of the module being written.
struct TableReader {
  int handle = -1;
  TableStructure structure;
  unsigned char prefix[table_prefix_size];  // the first bytes of the table being read
  std::vector<unsigned char> large;         // all of its header and descriptors, when more
  TableFileIndex index;
};

using ErrorLine = std::function<void(std::string_view)>;

/// Opens the table at `path`, the table path made from the argument
/// `as_given`, and reads its header and field descriptors with one read of
/// its first 4 KiB (a second one only for more than 127 fields); bytes
/// behind the descriptors are never looked at. Where names differ in case,
/// `as_given` is the first name looked for (see open_table_file). The module
/// the run writes (`reader.index.output_file`) is never read as a table. On
/// failure writes exactly one line to `report` and returns null; the caller
/// only skips the table. A directory that could not be listed for the
/// lookup is told by one line more, before the table's own, once in the run.
/// The result stays valid until `release_table`.
const TableStructure* read_table_structure(TableReader& reader, const std::string& path, const std::string& as_given,
                                           const ErrorLine& report);

/// Closes the table file if one is open and discards its structure. Does
/// nothing when no table is held.
void release_table(TableReader& reader);
