#include "dbf/table_structure.h"

#include <bit>
#include <cstring>
#include <new>

#include "platform/byte_words.h"
#include "platform/file_identity.h"
#include "platform/unread_directory.h"

namespace {

unsigned header_length(const unsigned char* header) {
  return header[header_length_offset] | static_cast<unsigned>(header[header_length_offset + 1]) << 8;
}

// The length of the name: the bytes before the first zero byte, all 11 when
// there is none. On a machine of 64-bit words, bytes 0 to 7 and 3 to 10 are
// searched as two words; elsewhere byte by byte, in less code.
std::size_t name_length(const unsigned char* bytes) {
  if constexpr (std::endian::native == std::endian::little && sizeof(std::size_t) >= 8) {
    std::uint64_t first, last;
    std::memcpy(&first, bytes, 8);     // bytes 0 to 7
    std::memcpy(&last, bytes + 3, 8);  // bytes 3 to 10
    // The high bit of each byte that is zero, and of some bytes behind one;
    // the lowest is always a zero byte.
    const std::uint64_t first_zeros = (first - byte_ones) & ~first & byte_highs;
    const std::uint64_t last_zeros = (last - byte_ones) & ~last & byte_highs;
    if (first_zeros != 0) return static_cast<std::size_t>(std::countr_zero(first_zeros)) / 8;
    // Bytes 0 to 7 are not zero: the first zero of bytes 3 to 10 is the first.
    return last_zeros != 0 ? 3 + static_cast<std::size_t>(std::countr_zero(last_zeros)) / 8 : name_width;
  } else {
    std::size_t length = 0;
    while (length < name_width && bytes[length] != 0) ++length;
    return length;
  }
}

// True when `bytes` can be had from the heap at this moment. The storage of
// a structure is asked for only after this says yes, so that a table too
// large for memory is refused with its message and the run goes on; the
// allocation that follows takes the same room, as nothing runs in between.
bool memory_for(std::size_t bytes) {
  void* const room = ::operator new(bytes, std::nothrow);
  ::operator delete(room);
  return room != nullptr;
}

FieldDescriptor decode_descriptor(const unsigned char* bytes) {
  return FieldDescriptor{std::string_view(reinterpret_cast<const char*>(bytes), name_length(bytes)), bytes[type_offset],
                         bytes[length_offset], bytes[decimals_offset]};
}

}  // namespace

const TableStructure* read_table_structure(TableReader& reader, const std::string& path, const std::string& as_given,
                                           const ErrorLine& report) {
  // The lookup's first read takes the header and, for nearly every table,
  // all descriptors.
  const TableOpening opening =
      open_table_file(path, as_given, reader.index, reader.prefix, header_size, table_prefix_size);
  reader.handle = opening.handle;
  // A directory the lookup could not list is told before the table's own
  // line, once in the run, also when a pattern's search told it before.
  if (TableFileIndex::Unlisted& unlisted = reader.index.unlisted; unlisted.error != 0) {
    if (note_unread_directory(reader.index.unread_directories, unlisted.directory, unlisted.error))
      report(reader.index.unread_directories.back() + "\n");
    unlisted.error = 0;
  }
  if (reader.handle < 0) {
    report("Unable to open " + path + "\n");
    return nullptr;
  }
  // The module this run is writing is no table, under whichever name it was
  // reached (the user confirmed overwriting a table with it).
  if (!opening.not_module && !reader.index.output_file.empty() &&
      same_file(file_identity(reader.handle, path), reader.index.output_file)) {
    report(path + " is the output file, skipped\n");
    return nullptr;
  }

  const TableRead& got = opening.first;
  if (got.directory) {
    // A directory opens for reading here, but it is no table.
    report("Unable to open " + path + "\n");
    return nullptr;
  }
  if (got.failed || got.count < header_size) {
    report("Unable to read Dbase header record\n");
    return nullptr;
  }
  if (reader.prefix[0] != 0x03 && reader.prefix[0] != 0x83) {
    report(path + " is not a Dbase III file\n");
    return nullptr;
  }

  // Every header length from 1 to 65,535 gives a count, 0 to 2,046 fields: a
  // length below 64 still means no fields, and tables of more than 1,024
  // fields, as Clipper-compatible systems write them, are read like any other.
  // A length of 0 holds not even the header itself.
  const unsigned length = header_length(reader.prefix);
  if (length == 0) {
    report(path + " has a header length of 0\n");
    return nullptr;
  }
  const std::size_t count = length < header_size ? 0 : (length - header_size) / descriptor_size;

  // The descriptors follow the header without a gap; what the first read
  // did not bring is read in one more, behind it.
  const std::size_t needed = header_size + count * descriptor_size;
  unsigned char* bytes = reader.prefix;
  if (needed > table_prefix_size) {
    if (needed > reader.large.capacity()) {
      // The room kept from a smaller table goes first; reserve takes exactly
      // what is asked.
      std::vector<unsigned char>().swap(reader.large);
      if (!memory_for(needed)) {
        report("Unable to allocate memory for fields\n");
        return nullptr;
      }
      reader.large.reserve(needed);
    }
    reader.large.resize(needed);
    std::memcpy(reader.large.data(), reader.prefix, got.count);
    bytes = reader.large.data();
  }
  if (count > reader.structure.fields.capacity()) {
    std::vector<FieldDescriptor>().swap(reader.structure.fields);
    if (!memory_for(count * sizeof(FieldDescriptor))) {
      report("Unable to allocate memory for fields\n");
      return nullptr;
    }
    reader.structure.fields.reserve(count);
  }
  if (got.count < needed) {
    const TableRead more = read_table_bytes(reader.handle, bytes + got.count, needed - got.count, needed - got.count);
    if (more.failed || more.count < needed - got.count) {
      report("Unable to read field description\n");
      return nullptr;
    }
  }
  const unsigned char* descriptor = bytes + header_size;
  for (std::size_t i = 0; i < count; ++i, descriptor += descriptor_size)
    reader.structure.fields.push_back(decode_descriptor(descriptor));
  return &reader.structure;
}

void release_table(TableReader& reader) {
  close_table_file(reader.handle);
  reader.handle = -1;
  reader.structure.fields.clear();
}
