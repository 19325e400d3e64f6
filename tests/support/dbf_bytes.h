// dBASE III table files built byte by byte, for the reader's fixtures, in the
// layout described in tests/support/dbf_maker.py.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A 32-byte header with the version byte and header length; the rest zero
/// but for a plausible date, record count and record length.
std::string dbf_header(unsigned char version, unsigned header_length);

/// A 32-byte field descriptor; the name is cut or zero-filled to 11 bytes.
std::string dbf_descriptor(std::string_view name, unsigned char type, std::uint8_t length, std::uint8_t decimals);

struct TestField {
  std::string name;
  unsigned char type;
  std::uint8_t length;
  std::uint8_t decimals;
};

/// A whole valid table: header, descriptors, the 0x0D end byte and
/// `records` blank records.
std::string dbf_table(const std::vector<TestField>& fields, unsigned records = 2);

/// A whole table as Clipper-compatible systems write it: the end byte is
/// followed by a zero byte, and the header length 32 + 32n + 2 counts both.
std::string clipper_table(const std::vector<TestField>& fields);

/// `count` fields named F0, F1, ... whose types, lengths and decimal counts
/// vary from field to field.
std::vector<TestField> numbered_fields(std::size_t count);

/// The worked example's CUSTOMER table: CUSTNO N 6 0, NAME C 30 0, BALANCE N 10 2.
std::string customer_table();
