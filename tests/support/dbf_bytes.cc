/*
 * Builds dBASE table images in memory as strings, touching no file. A whole table starts from the
 * bare header, whose placeholder count and record length are overwritten before descriptors, end
 * byte and blank records are appended; the Clipper form patches that finished image.
 */
#include "tests/support/dbf_bytes.h"

std::string dbf_header(unsigned char version, unsigned header_length) {
  std::string header(32, '\0');
  header[0] = static_cast<char>(version);
  header[1] = 90, header[2] = 7, header[3] = 4;
  header[4] = 2;
  header[8] = static_cast<char>(header_length & 0xFF);
  header[9] = static_cast<char>(header_length >> 8);
  header[10] = 47;
  return header;
}

std::string dbf_descriptor(std::string_view name, unsigned char type, std::uint8_t length, std::uint8_t decimals) {
  std::string descriptor(32, '\0');
  // Replaces as many bytes as it copies, so the descriptor stays 32 bytes long; a name of 11 or
  // more leaves no closing zero.
  descriptor.replace(0, name.size() < 11 ? name.size() : 11, name.substr(0, 11));
  descriptor[11] = static_cast<char>(type);
  descriptor[16] = static_cast<char>(length);
  descriptor[17] = static_cast<char>(decimals);
  return descriptor;
}

std::string dbf_table(const std::vector<TestField>& fields, unsigned records) {
  // The 1 is the deletion flag that leads each record: the customer table gives 1 + 6 + 30 + 10 =
  // 47.
  unsigned record_length = 1;
  for (const TestField& field : fields) record_length += field.length;
  std::string table = dbf_header(0x03, static_cast<unsigned>(32 + 32 * fields.size() + 1));
  // One byte takes the count, so `records` must not pass 255.
  table[4] = static_cast<char>(records);
  table[10] = static_cast<char>(record_length & 0xFF);
  table[11] = static_cast<char>(record_length >> 8);
  for (const TestField& field : fields) table += dbf_descriptor(field.name, field.type, field.length, field.decimals);
  table += '\x0D';
  for (unsigned i = 0; i < records; ++i) table += std::string(record_length, ' ');
  table += '\x1A';
  return table;
}

std::string clipper_table(const std::vector<TestField>& fields) {
  std::string table = dbf_table(fields);
  const unsigned header_length = static_cast<unsigned>(32 + 32 * fields.size() + 2);
  table[8] = static_cast<char>(header_length & 0xFF);
  table[9] = static_cast<char>(header_length >> 8);
  // With three fields the length is 130: 0x0D sits at 128 and the zero goes in at 129, moving the
  // records up by one.
  table.insert(header_length - 1, 1, '\0');
  return table;
}

std::vector<TestField> numbered_fields(std::size_t count) {
  std::vector<TestField> fields;
  // For i = 7 this gives F7, type D, length 8, decimals 7.
  for (std::size_t i = 0; i < count; ++i)
    fields.push_back({"F" + std::to_string(i), static_cast<unsigned char>("CNDLM"[i % 5]),
                      static_cast<std::uint8_t>(1 + i % 30), static_cast<std::uint8_t>(i % 16)});
  return fields;
}

std::string customer_table() {
  return dbf_table({{"CUSTNO", 'N', 6, 0}, {"NAME", 'C', 30, 0}, {"BALANCE", 'N', 10, 2}});
}
