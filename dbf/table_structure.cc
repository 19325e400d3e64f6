#include "dbf/table_structure.h"

#include <new>

namespace {

unsigned header_length(const unsigned char* header) {
  return header[header_length_offset] | static_cast<unsigned>(header[header_length_offset + 1]) << 8;
}

FieldDescriptor decode_descriptor(const unsigned char* bytes) {
  std::size_t name_length = 0;
  while (name_length < name_width && bytes[name_length] != 0) ++name_length;
  return FieldDescriptor{std::string(reinterpret_cast<const char*>(bytes), name_length), bytes[type_offset],
                         bytes[length_offset], bytes[decimals_offset]};
}

}  // namespace

const TableStructure* read_table_structure(TableReader& reader, const std::string& path,
                                           const ErrorLine& report) {
  reader.fd = open_table_file(path, reader.index);
  if (reader.fd < 0) {
    report("Unable to open " + path + "\n");
    return nullptr;
  }

  unsigned char header[header_size];
  const TableRead got = read_table_bytes(reader.fd, header, header_size);
  if (got.directory) {
    // A directory opens for reading here, but it is no table.
    report("Unable to open " + path + "\n");
    return nullptr;
  }
  if (got.failed || got.count < header_size) {
    report("Unable to read Dbase header record\n");
    return nullptr;
  }
  if (header[0] != 0x03 && header[0] != 0x83) {
    report(path + " is not a Dbase III file\n");
    return nullptr;
  }

  // Every header length from 1 to 65,535 gives a count, 0 to 2,046 fields: a
  // length below 64 still means no fields, and tables of more than 1,024
  // fields, as Clipper-compatible systems write them, are read like any other.
  // A length of 0 holds not even the header itself.
  const unsigned length = header_length(header);
  if (length == 0) {
    report(path + " has a header length of 0\n");
    return nullptr;
  }
  const std::size_t count = length < header_size ? 0 : (length - header_size) / descriptor_size;

  try {
    reader.descriptors.resize(count * descriptor_size);
    reader.structure.fields.reserve(count);
  } catch (const std::bad_alloc&) {
    report("Unable to allocate memory for fields\n");
    return nullptr;
  }

  // All descriptors in one read: they follow the header without a gap.
  const TableRead descriptors = read_table_bytes(reader.fd, reader.descriptors.data(), count * descriptor_size);
  if (descriptors.failed || descriptors.count < count * descriptor_size) {
    report("Unable to read field description\n");
    return nullptr;
  }
  for (std::size_t i = 0; i < count; ++i)
    reader.structure.fields.push_back(decode_descriptor(reader.descriptors.data() + i * descriptor_size));
  return &reader.structure;
}

void release_table(TableReader& reader) {
  close_table_file(reader.fd);
  reader.fd = -1;
  reader.structure.fields.clear();
}
